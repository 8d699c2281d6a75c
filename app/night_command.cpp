/*
 * Computes when comets can be seen and writes it as a report or list, with a picture when asked.
 * writeNight is the way in and picks one of four paths: a single comet or the whole element file,
 * for one night or a range. The sky of the site and night is prepared first, comets are then
 * searched in it, the text is written, and the picture is drawn last from the same results.
 * Entries of the element file without a record are skipped, so positions in the list of comets
 * differ from those in the file.
 */
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/night_pictures.h"
#include "calendar/civil_date.h"
#include "catalog/mpc_file.h"
#include "chart/night_plot.h"
#include "night/plan.h"
#include "night/sun_and_moon.h"
#include "night/tonight.h"
#include "night_report/night_report.h"
#include "precise/file_elements.h"
#include "text/number_format.h"

namespace cometpos {

namespace {

// The list's marks of the comets of the element file whose m1 is fitted,
// in the order of listedComets.
std::optional<FittedMarks> listMarks(const std::vector<MpcEntry>& elementFile, const FittedMagnitudes* fitted) {
  if (!fitted) return std::nullopt;
  FittedMarks marks;
  for (std::size_t i = 0; i < elementFile.size(); ++i) {
    // fitted->fitted is indexed by the file's entries, the marks by listedComets, so entries
    // without a record must be skipped here too. For entries A, unreadable, C with fits {true,
    // false, true}, the marks are {true, true}. An index past the end counts as not fitted.
    if (elementFile[i].record) marks.fitted.push_back(i < fitted->fitted.size() && fitted->fitted[i]);
  }
  // The 10 estimates and 90 days are fixed words here, not read from the fit; they have to agree
  // with the rule it applies.
  marks.note = "* m1 from the law fitted to observations (--magnitude fit): " + std::to_string(fitted->count) +
               (fitted->count == 1 ? " comet" : " comets") +
               " with 10 or more estimates in the 90 days before the first night; the others the file's";
  return marks;
}

// The zone's name stays empty unless local time is asked for.
NightTimes nightTimes(const NightCommand& command) {
  return {command.localTime, command.localTime ? localZoneName(command.timeZone) : std::string()};
}

// The order matters: the lists name a comet by its position in this vector, and listMarks counts
// the same way.
std::vector<night::ListedComet> listedComets(const std::vector<MpcEntry>& elementFile) {
  std::vector<night::ListedComet> comets;
  for (const MpcEntry& entry : elementFile) {
    if (!entry.record) continue;
    const precise::PreciseComet comet = precise::preciseComet(*entry.record);
    comets.push_back({entry.record->name, comet.elements, comet.absoluteMagnitude, comet.slope, comet.epochTt});
  }
  return comets;
}

// The one night of a comet, and its picture when asked.
bool writeOneNight(Channel& out, const NightCommand& command, const Site& site, const CometRecord& comet,
                   std::string* picture, const FittedMagnitudes* fitted) {
  sky::Viewpoint view = sky::siteViewpoint(site);
  night::NightSky nightSky = night::prepareNightSky(view, night::nightOf(command.date, site), command.night);
  const sky::CometBody body = nightBody(comet, command.motion);
  const night::NightReport report = night::computeNight(nightSky, body);
  // A failed write ends the night here, before any picture is drawn.
  if (!writeNightReport(out, report, comet.name, site, formatIsoDate(command.date), nightTimes(command),
                        command.csv, cometNightNotes(command, comet, fitted))) {
    return false;
  }
  if (picture) *picture = nightPlotSvg(command, site, nightSky, {{comet.name, body, report.windows}}, comet.name);
  return true;
}

// The comets of one night, and the picture of the ten brightest when asked.
bool writeOneNightList(Channel& out, const NightCommand& command, const Site& site,
                       const std::vector<night::ListedComet>& comets, std::string* picture,
                       const FittedMarks* marks, const Progress& progress) {
  sky::Viewpoint view = sky::siteViewpoint(site);
  night::NightSky nightSky = night::prepareNightSky(view, night::nightOf(command.date, site), command.night);
  const night::TonightList list = night::cometsTonight(nightSky, comets, command.list, command.motion, progress);
  if (!writeTonightList(out, list, night::summarizeNight(nightSky), command.night, command.list, site,
                        formatIsoDate(command.date), nightTimes(command), command.csv, marks)) {
    return false;
  }
  if (!picture) return true;
  // The list keeps no comet's motion: those drawn are made again.
  const auto planets = std::make_shared<perturbed::PlanetTable>();
  std::vector<PlottedComet> plotted;
  for (const night::TonightEntry& e : list.entries) {
    // Takes the entries from the front, so the wording "brightest" below rests on the list's
    // order.
    if (plotted.size() == chart::kMostPlottedComets) break;
    // e.comet is an index into the same vector that cometsTonight was given; the planet table is
    // shared by the bodies drawn.
    plotted.push_back({comets[e.comet].name, night::searchedBody(nightSky, comets[e.comet], command.motion, planets),
                       {e.window}});
  }
  // With 37 entries of which 10 are drawn, this reads "the 10 brightest of the 37 comets to be
  // seen".
  const std::string what = list.entries.empty()
                               ? std::string("no comet of the file to be seen")
                               : list.entries.size() > plotted.size()
                                     ? "the " + std::to_string(plotted.size()) + " brightest of the " +
                                           std::to_string(list.entries.size()) + " comets to be seen"
                                     : "the comets to be seen";
  *picture = nightPlotSvg(command, site, nightSky, plotted, what);
  return true;
}

}  // namespace

// Joins up to two notes, the source of m1 and the warning on the epoch, with a line break only
// when both are there. A comet with neither a fit nor both of the file's values gets no note on
// m1.
std::string cometNightNotes(const NightCommand& command, const CometRecord& comet, const FittedMagnitudes* fitted) {
  std::string notes;
  if (fitted) {
    notes = "m1 from the law fitted to observations (--magnitude fit): " + fitted->law + "; not the file's";
  } else if (comet.absoluteMagnitude && comet.slope) {
    // To the file's tenth, as its columns give them.
    char h[kFixedTextSize], n[kFixedTextSize];
    // formatFixed returns the length it wrote, which bounds the string taken from the buffer.
    notes = "m1 from the element file's law: H " +
            std::string(h, formatFixed(static_cast<double>(*comet.absoluteMagnitude), 1, h)) + ", n " +
            std::string(n, formatFixed(static_cast<double>(*comet.slope), 1, n));
  }
  const std::string gap = nightsFarFromEpoch(command, comet);
  if (!gap.empty()) notes += (notes.empty() ? "" : "\n") + gap;
  return notes;
}


// Turns a catalogue record into the body that is searched; the fits use it too, so they and the
// nights share one model of the motion.
sky::CometBody nightBody(const CometRecord& comet, const MotionSettings& motion) {
  return sky::cometBody(precise::preciseComet(comet), motion);
}

// Returns false when a writer fails. A true result may still mean that no list was written:
// run->stopped then holds the reason.
bool writeNight(Channel& out, const NightCommand& command, const Site& site, const CometRecord* comet,
                const std::vector<MpcEntry>& elementFile, std::string* picture, const FittedMagnitudes* fitted,
                NightRun* run) {
  if (picture) picture->clear();
  // Comes after the clearing, so the caller's string is emptied even when no plot is asked for;
  // from here on, a non-null picture means one is wanted.
  if (command.plotFile.empty()) picture = nullptr;
  NightRun none;
  // A local object takes the place of an absent run, so the code below can use it without tests.
  if (!run) run = &none;
  run->stopped.clear();
  const NightTimes times = nightTimes(command);
  // One comet tells of its fit in its notes, so marks are made for the list alone.
  const std::optional<FittedMarks> marks = comet ? std::nullopt : listMarks(elementFile, fitted);
  if (!command.lastDate) {
    return comet ? writeOneNight(out, command, site, *comet, picture, fitted)
                 : writeOneNightList(out, command, site, listedComets(elementFile), picture, marks ? &*marks : nullptr,
                                     run->progress);
  }
  sky::Viewpoint view = sky::siteViewpoint(site);
  if (comet) {
      const std::vector<night::NightRecord> records =
        night::nightsOfComet(view, site, command.date, *command.lastDate, command.night,
                             nightBody(*comet, command.motion), run->progress);
    if (!writeNightRecords(out, records, comet->name, command.night, site, times, command.csv,
                           cometNightNotes(command, *comet, fitted))) {
      return false;
    }
    if (picture) *picture = cometNightsSvg(command, site, comet->name, records);
    return true;
  }
  // The flag for the picture has to reflect the null set above: it tells the search whether a
  // picture is to follow.
  const night::RangeList list =
      night::cometsOverNights(view, site, command.date, *command.lastDate, command.night, command.list,
                              listedComets(elementFile), command.motion, {picture != nullptr, run->progress});
  if (list.tooManyNights) {
    // Whole megabytes of a million bytes, from the size of the kept entries alone.
    const std::size_t megabytes = night::kMostKeptNights * sizeof(night::ListedNight) / 1000000;
    run->stopped = "the picture of the nights would hold more than " + std::to_string(night::kMostKeptNights) +
                   " nights of comets (" + std::to_string(megabytes) +
                   " MB), the most the list keeps: ask for fewer nights, or leave out --plot";
    // Nothing has been written to out at this point.
    return true;
  }
  if (!writeRangeList(out, list, command.night, command.list, site, times, command.csv, marks ? &*marks : nullptr)) {
    return false;
  }
  if (picture) *picture = rangeListSvg(command, site, list);
  return true;
}

bool writeCometNight(Channel& out, const NightCommand& command, const Site& site, const CometRecord& comet) {
  // The empty element file is not read, since a comet is given.
  return writeNight(out, command, site, &comet, {}, nullptr);
}

bool writeNightList(Channel& out, const NightCommand& command, const Site& site,
                    const std::vector<MpcEntry>& elementFile) {
  return writeNight(out, command, site, nullptr, elementFile, nullptr);
}

}  // namespace cometpos

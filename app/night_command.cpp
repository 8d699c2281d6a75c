#include <algorithm>
#include <memory>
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

namespace cometpos {

namespace {


// The one night of a comet, and its picture when asked.
bool writeOneNight(Channel& out, const NightCommand& command, const Site& site, const CometRecord& comet,
                   std::string* picture) {
  sky::Viewpoint view = sky::siteViewpoint(site);
  night::NightSky nightSky = night::prepareNightSky(view, night::nightOf(command.dateDays, site), command.night);
  const sky::CometBody body = nightBody(comet, command.motion);
  const night::NightReport report = night::computeNight(nightSky, body);
  if (!writeNightReport(out, report, comet.name, site, formatIsoDate(command.dateDays), NightTimes{command.localTime},
                        command.csv)) {
    return false;
  }
  if (picture) *picture = nightPlotSvg(command, site, nightSky, {{comet.name, body, report.windows}}, comet.name);
  return true;
}

// The comets of one night, and the picture of the ten brightest when asked.
bool writeOneNightList(Channel& out, const NightCommand& command, const Site& site,
                       const std::vector<night::ListedComet>& comets, std::string* picture, const Progress& progress) {
  sky::Viewpoint view = sky::siteViewpoint(site);
  night::NightSky nightSky = night::prepareNightSky(view, night::nightOf(command.dateDays, site), command.night);
  const night::TonightList list = night::cometsTonight(nightSky, comets, command.list, command.motion, progress);
  if (!writeTonightList(out, list, night::summarizeNight(nightSky), command.night, command.list, site,
                        formatIsoDate(command.dateDays), NightTimes{command.localTime}, command.csv)) {
    return false;
  }
  if (!picture) return true;
  // The list keeps no comet's motion: those drawn are made again.
  const auto planets = std::make_shared<perturbed::PlanetTable>();
  std::vector<PlottedComet> plotted;
  for (const night::TonightEntry& e : list.entries) {
    if (plotted.size() == chart::kMostPlottedComets) break;
    plotted.push_back({comets[e.comet].name, night::searchedBody(nightSky, comets[e.comet], command.motion, planets),
                       {e.window}});
  }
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

std::vector<night::ListedComet> listedComets(const std::vector<MpcEntry>& elementFile) {
  std::vector<night::ListedComet> comets;
  for (const MpcEntry& entry : elementFile) {
    if (!entry.record) continue;
    const precise::PreciseComet comet = precise::preciseComet(*entry.record);
    comets.push_back({entry.record->name, comet.elements, comet.absoluteMagnitude, comet.slope, comet.epochTt});
  }
  return comets;
}

sky::CometBody nightBody(const CometRecord& comet, const sky::MotionSettings& motion) {
  return sky::cometBody(precise::preciseComet(comet), motion);
}

bool writeNight(Channel& out, const NightCommand& command, const Site& site, const CometRecord* comet,
                const std::vector<MpcEntry>& elementFile, std::string* picture, NightRun* run) {
  return writeNightOfComets(out, command, site, comet,
                            comet ? std::vector<night::ListedComet>() : listedComets(elementFile), picture, run);
}

bool writeNightOfComets(Channel& out, const NightCommand& command, const Site& site, const CometRecord* comet,
                        const std::vector<night::ListedComet>& comets, std::string* picture, NightRun* run) {
  if (picture) picture->clear();
  if (command.plotFile.empty()) picture = nullptr;
  NightRun none;
  if (!run) run = &none;
  run->stopped.clear();
  const NightTimes times{command.localTime};
  if (!command.lastDateDays) {
    return comet ? writeOneNight(out, command, site, *comet, picture)
                 : writeOneNightList(out, command, site, comets, picture, run->progress);
  }
  sky::Viewpoint view = sky::siteViewpoint(site);
  if (comet) {
    const std::vector<night::NightRecord> records =
        night::nightsOfComet(view, site, command.dateDays, *command.lastDateDays, command.night,
                             nightBody(*comet, command.motion), run->progress);
    if (!writeNightRecords(out, records, comet->name, command.night, site, times, command.csv)) return false;
    if (picture) *picture = cometNightsSvg(command, site, comet->name, records);
    return true;
  }
  const night::RangeList list =
      night::cometsOverNights(view, site, command.dateDays, *command.lastDateDays, command.night, command.list,
                              comets, command.motion, {picture != nullptr, run->progress});
  if (list.tooManyNights) {
    run->stopped = "the picture of the nights would hold more than " + std::to_string(night::kMostKeptNights) +
                   " nights of comets (" + std::to_string(night::kMostKeptNights * sizeof(night::ListedNight) >> 20) +
                   " MB), the most the list keeps: ask for fewer nights, or leave out --plot";
    return true;
  }
  if (!writeRangeList(out, list, command.night, command.list, site, times, command.csv)) return false;
  if (picture) *picture = rangeListSvg(command, site, list);
  return true;
}

bool writeCometNight(Channel& out, const NightCommand& command, const Site& site, const CometRecord& comet) {
  return writeNight(out, command, site, &comet, {}, nullptr);
}

bool writeNightList(Channel& out, const NightCommand& command, const Site& site,
                    const std::vector<MpcEntry>& elementFile) {
  return writeNight(out, command, site, nullptr, elementFile, nullptr);
}

}  // namespace cometpos

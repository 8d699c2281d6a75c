// libFuzzer target: the night of a site. The first bytes choose the site
// (the poles, ±180° and the height's bounds among the choices), the date
// (-9999 to 9999, the ends of the measured ΔT series among the choices) and
// the settings (--min-alt, --sun-below, --brightest, --min-window, their ends
// among the choices; for the comet, outgassing); the rest is an element
// file. One comet of the file gets its night, the whole file the night's
// list; both are written as text, as CSV and in local time (a fixed TZ).
// Aborts on an event out of order or outside the night, a window that ends
// before it starts or lies outside the night, a list that breaks its own
// limits, a control character, "nan" or "inf" in what is written, or the
// command's output differing from the writers'. Then the night's pictures,
// or one to three nights one after another, the comet's and the file's,
// each night's record checked as a window is, with their pictures, drawn
// whole.
#include <erfam.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/commands.h"
#include "calendar/civil_date.h"
#include "catalog/mpc_file.h"
#include "night/plan.h"
#include "night/sun_and_moon.h"
#include "night/tonight.h"
#include "night_report/night_report.h"
#include "precise/file_elements.h"
#include "text/printable.h"

namespace {

using namespace cometpos;

// The fuzz bytes read from the front; zeros once they run out.
struct Bytes {
  std::string_view data;
  std::size_t at = 0;

  unsigned byte() { return at < data.size() ? static_cast<unsigned char>(data[at++]) : 0u; }
  unsigned u16() {
    const unsigned high = byte();
    return high << 8 | byte();
  }
  // A value of [lo, hi]: one of the ends an eighth of the time each, else spread over the range.
  double within(double lo, double hi) {
    const unsigned u = u16();
    if (u < 0x2000) return lo;
    if (u < 0x4000) return hi;
    return lo + (hi - lo) * (u - 0x4000) / (0xffff - 0x4000);
  }
};

// Dates where the ΔT expression changes, the ends of the calendar the
// command line takes, and a few ordinary ones.
struct Date {
  int year, month, day;
};
constexpr Date kDates[] = {
    {-9999, 1, 1}, {9999, 12, 31}, {-1520, 1, 1}, {-720, 1, 1}, {0, 1, 1},    {1955, 12, 31}, {1956, 1, 1},
    {1973, 1, 1},  {2023, 9, 16},  {2024, 6, 21}, {2024, 12, 21}, {2000, 1, 1}, {2823, 9, 16}, {1582, 10, 15},
};

[[noreturn]] void fault(const std::string& what) {
  std::fprintf(stderr, "night_fuzz: %s\n", what.c_str());
  std::abort();
}

bool finiteFigures(const night::MomentFigures& f) {
  return std::isfinite(f.altitudeDeg) && std::isfinite(f.azimuthDeg) && std::isfinite(f.elongationDeg) &&
         (!f.m1 || std::isfinite(*f.m1)) && std::isfinite(f.moonAltitudeDeg) &&
         std::isfinite(f.moonIlluminatedFraction) && std::isfinite(f.moonSeparationDeg);
}

// An instant on the night's axis (UT days).
double ut(const Instant& at) { return daysOn(at, TimeScale::ut1); }

bool inside(const night::Interval& night, const Instant& at) { return utDaysOf(at) >= night.start && utDaysOf(at) <= night.end; }

// How far a refined crossing may miss its level: the search's 0.5 s at the
// fastest a body's altitude changes (15° an hour), with room.
constexpr double kLevelToleranceDeg = 0.01;

// A window inside the night, in order, with its best moment in it; the comet
// high enough at the best moment and the Sun low enough in the middle.
void checkWindow(night::NightSky& sky, const night::ObservingWindow& w, const std::string& who) {
  if (!(ut(w.end) >= ut(w.start))) fault(who + ": a window ends before it starts");
  if (!inside(sky.night, w.start) || !inside(sky.night, w.end)) fault(who + ": a window outside the night");
  if (!(ut(w.best.at) >= ut(w.start) && ut(w.best.at) <= ut(w.end))) fault(who + ": the best moment outside its window");
  if (!finiteFigures(w.best.figures)) fault(who + ": the best moment's figures are not finite");
  if (w.best.figures.haveComet && w.best.figures.altitudeDeg < sky.settings.minAltitudeDeg - kLevelToleranceDeg) {
    fault(who + ": the comet below the minimum altitude at the best moment");
  }
  const double middle = (ut(w.start) + ut(w.end)) / 2;
  const double sunDeg = sky::sunAt(sky::skyFrameAt(*sky.view, night::nightInstant(middle))).geometricAltitudeRad * ERFA_DR2D;
  if (sunDeg > sky.settings.sunBelowDeg + kLevelToleranceDeg) fault(who + ": the Sun too high within a window");
}

void checkReport(night::NightSky& sky, const night::NightReport& report) {
  for (std::size_t k = 0; k < report.events.size(); ++k) {
    const night::NightEvent& e = report.events[k];
    if (!inside(report.night, e.at)) fault("an event outside the night: " + std::string(night::eventName(e.kind)));
    if (k > 0 && !(ut(report.events[k - 1].at) <= ut(e.at))) fault("events out of order");
    if (!finiteFigures(e.figures)) fault("an event's figures are not finite");
  }
  for (std::size_t k = 0; k < report.windows.size(); ++k) {
    checkWindow(sky, report.windows[k], "the night");
    if (k > 0 && !(ut(report.windows[k - 1].end) <= ut(report.windows[k].start))) fault("windows out of order");
  }
}

void checkList(night::NightSky& sky, const night::TonightList& list, const TonightSettings& settings) {
  for (std::size_t k = 0; k < list.entries.size(); ++k) {
    const night::TonightEntry& e = list.entries[k];
    checkWindow(sky, e.window, "the list");
    if (!(e.m1 <= settings.brightestMagnitude)) fault("the list holds a comet fainter than its limit");
    if (!(night::windowDays(e.window) * 1440.0 >= settings.minWindowMinutes)) {
      fault("the list holds a window shorter than its limit");
    }
    if (k > 0 && !(list.entries[k - 1].m1 <= e.m1)) fault("the list is not by m1");
  }
}

// Removes every occurrence of the text (the file's and the site's own,
// which may hold any word).
void erase(std::string& text, const std::string& part) {
  if (part.empty()) return;
  for (std::size_t at; (at = text.find(part)) != std::string::npos;) text.replace(at, part.size(), "#");
}

// What was written: lines ending in LF (CR LF in CSV), no control character
// in them, no "nan" or "inf" outside the texts of the file and the site.
void checkOutput(const Channel& out, bool csv, const std::vector<std::string>& ownTexts, const std::string& who) {
  const std::string& text = out.pending;
  if (text.empty() || text.back() != '\n') fault(who + ": the output does not end with a line end");
  for (std::size_t begin = 0, end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1) {
    std::string line = text.substr(begin, end - begin);
    if (csv) {
      if (line.empty() || line.back() != '\r') fault(who + ": a CSV line without CR LF");
      line.pop_back();
    }
    if (printableText(line) != line) fault(who + ": a control character in \"" + printableText(line) + "\"");
  }
  std::string lower = text;
  for (const std::string& own : ownTexts) erase(lower, own);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* bad : {"nan", "inf"}) {
    if (lower.find(bad) != std::string::npos) fault(who + ": the output holds " + bad);
  }
}

// A name as a CSV field shows it: quotes doubled.
std::string doubledQuotes(const std::string& name) {
  std::string doubled;
  for (char c : name) {
    if (c == '"') doubled += '"';
    doubled += c;
  }
  return doubled;
}


}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Central European time with its summer time, from the rule alone (no zone file needed).
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in{std::string_view(reinterpret_cast<const char*>(data), size)};
  Site site;
  site.latitudeRad = in.within(-90.0, 90.0) * ERFA_DD2R;
  site.longitudeEastRad = in.within(-180.0, 180.0) * ERFA_DD2R;
  site.heightM = in.within(-500.0, 10000.0);

  const std::int64_t first = daysFromCivil(-9999, 1, 1), last = daysFromCivil(9999, 12, 31);
  const unsigned dateMode = in.byte(), dateValue = in.u16();
  std::int64_t days;
  if (dateMode < 128) {
    const Date& d = kDates[dateMode % std::size(kDates)];
    days = daysFromCivil(d.year, d.month, d.day) + static_cast<int>(dateValue % 7) - 3;
  } else {
    days = daysFromCivil(-9999 + static_cast<int>((dateMode - 128) * 65536u + dateValue) % 19999, 1, 1) +
           dateValue % 366;
  }
  NightCommand command;
  command.date = CivilDay(static_cast<double>(std::clamp(days, first, last)));
  command.night.minAltitudeDeg = in.within(-90.0, 90.0);
  command.night.sunBelowDeg = in.within(-90.0, 90.0);
  command.list.brightestMagnitude = in.within(-30.0, 40.0);
  command.list.minWindowMinutes = in.within(0.0, 1440.0);
  const unsigned flags = in.byte(), cometIndex = in.byte(), nameLength = in.byte() % 33;
  command.csv = flags & 1u;
  command.localTime = flags & 2u;
  std::vector<std::string> ownTexts;
  if (flags & 4u) {
    // A site of the observatory list, its name as untrusted as the file.
    site.code = "G96";
    for (unsigned k = 0; k < nameLength; ++k) site.name += static_cast<char>(in.byte());
    ownTexts.push_back(printableText(site.name));
  }
  const std::string_view fileText = in.data.substr(std::min(in.at, in.data.size()));

  char dateBuffer[32];
  std::string dateText(dateBuffer, formatIsoMinute(command.date.days, ' ', dateBuffer));
  dateText.resize(dateText.find(' '));

  std::vector<night::ListedComet> comets;
  std::vector<CometRecord> records;
  const std::vector<MpcEntry> elementFile = readMpcFile(fileText);
  for (const MpcEntry& entry : elementFile) {
    if (!entry.record) continue;
    const CometRecord& r = *entry.record;
    records.push_back(r);
    const precise::PreciseComet precise = precise::preciseComet(r);
    comets.push_back({r.name, precise.elements, precise.absoluteMagnitude, precise.slope, precise.epochTt});
    ownTexts.push_back(r.name);
    ownTexts.push_back(doubledQuotes(r.name));
  }
  // Longest first, so that a name within another is not left half.
  std::sort(ownTexts.begin(), ownTexts.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });

  sky::Viewpoint view = sky::siteViewpoint(site);
  night::NightSky nightSky = night::prepareNightSky(view, night::nightOf(command.date, site), command.night);
  const struct {
    bool csv, local;
  } ways[] = {{false, false}, {false, true}, {true, false}};

  // A comet's night is integrated as the program does when it lies within
  // the list's span of the epoch; two-body farther, where an integration of
  // centuries (a second each) would only slow the fuzzing down.
  // The comet's own night and nights may have outgassing (--nongrav, which
  // the list refuses): none, a comet's usual figures, or the largest the
  // command line takes, outwards or sunwards, its normal part of either
  // sign. Never a drag (A2 below zero in the integration's own time),
  // outwards or sunwards: of the three parts only the transverse one does
  // work on the orbit, and taking energy away at the largest figure winds
  // it down towards the Sun until the integration's limit of pieces (0.7 s
  // in a release build, over three seconds under the sanitizers, and the
  // target makes a comet's night up to four times), which would only slow the
  // fuzzing down (the night list's tests stop such an orbit at its limit).
  static constexpr Outgassing kOutgassing[] = {
      {1e-8, 1e-9, 0.0}, {1e-4, 1e-4, 1e-4}, {-1e-4, 1e-4, -1e-4}};
  const unsigned outgassing = flags >> 6;
  const auto motionNear = [&command, outgassing](const CometRecord& comet) {
    const std::optional<TwoPartJd> epoch = precise::osculationEpochTt(comet);
    MotionSettings motion;
    motion.perturbed =
        epoch && std::fabs(kDayZeroJd + command.date.days - (epoch->jd1 + epoch->jd2)) <= night::kListIntegrationDays;
    if (motion.perturbed && outgassing > 0) {
      Outgassing push = kOutgassing[outgassing - 1];
      // A night before the epoch is integrated back in time, in which the
      // transverse and normal directions (along the motion, and its
      // plane's pole) turn round: turned with them, the push is the same in
      // the integration's own time, never a drag.
      if (kDayZeroJd + command.date.days < epoch->jd1 + epoch->jd2) {
        push.a2 = -push.a2;
        push.a3 = -push.a3;
      }
      motion.nongrav = push;
    }
    return motion;
  };
  // The times as the command writes them: its zone named as the header names it.
  const NightTimes commandTimes{command.localTime, command.localTime ? localZoneName(command.timeZone) : std::string()};
  if (!records.empty()) {
    const CometRecord& comet = records[cometIndex % records.size()];
    NightCommand cometCommand = command;
    cometCommand.motion = motionNear(comet);
    const sky::CometBody body = nightBody(comet, cometCommand.motion);
    const night::NightReport report = night::computeNight(nightSky, body);
    checkReport(nightSky, report);
    for (const auto& way : ways) {
      Channel out;
      if (!writeNightReport(out, report, comet.name, site, dateText, NightTimes{way.local}, way.csv)) {
        fault("the night's report failed");
      }
      checkOutput(out, way.csv, ownTexts, "the night's report");
    }
    Channel command_out, writer_out;
    if (!writeCometNight(command_out, cometCommand, site, comet) ||
        !writeNightReport(writer_out, report, comet.name, site, dateText, commandTimes, command.csv,
                          cometNightNotes(cometCommand, comet))) {
      fault("the night's report failed");
    }
    if (command_out.pending != writer_out.pending) fault("the command's night differs from the writer's");
  }

  const night::TonightList list = night::cometsTonight(nightSky, comets, command.list, command.motion);
  checkList(nightSky, list, command.list);
  const night::NightSummary summary = night::summarizeNight(nightSky);
  for (const auto& way : ways) {
    Channel out;
    if (!writeTonightList(out, list, summary, command.night, command.list, site, dateText, NightTimes{way.local},
                          way.csv)) {
      fault("the night's list failed");
    }
    checkOutput(out, way.csv, ownTexts, "the night's list");
  }
  Channel command_out, writer_out;
  if (!writeNightList(command_out, command, site, elementFile) ||
      !writeTonightList(writer_out, list, summary, command.night, command.list, site, dateText,
                        commandTimes, command.csv)) {
    fault("the night's list failed");
  }
  if (command_out.pending != writer_out.pending) fault("the command's list differs from the writer's");

  // The one night's pictures, or one to three nights one after another,
  // the comet's and the file's, with theirs.
  command.plotFile = "picture.svg";
  {
    const bool ranged = (flags & 8u) != 0;
    if (ranged) command.lastDate = std::min(command.date + (flags >> 4) % 3, CivilDay(static_cast<double>(last)));
    if (ranged && !records.empty()) {
      const CometRecord& comet = records[cometIndex % records.size()];
      for (const night::NightRecord& r : night::nightsOfComet(view, site, command.date, *command.lastDate,
                                                              command.night, nightBody(comet, motionNear(comet)))) {
        night::NightSky sky = night::prepareNightSky(view, r.night, command.night);
        if (r.dark && !(r.dark->start >= r.night.start && r.dark->end <= r.night.end && r.dark->end > r.dark->start)) {
          fault("a dark stretch outside its night");
        }
        if (r.window) checkWindow(sky, *r.window, "the nights");
        if (r.window && !(r.moonlessMinutes >= 0 && r.moonlessMinutes <= night::windowDays(*r.window) * 1440 + 1e-6)) {
          fault("minutes without the Moon outside the window's");
        }
        if ((r.window.has_value()) != (r.why == night::NoWindow::none)) fault("a night's window and its reason disagree");
      }
    }
    const CometRecord* chosen = records.empty() ? nullptr : &records[cometIndex % records.size()];
    for (const CometRecord* comet : {chosen, static_cast<const CometRecord*>(nullptr)}) {
      Channel out;
      std::string picture;
      NightCommand asked = command;
      if (comet) asked.motion = motionNear(*comet);
      if (!writeNight(out, asked, site, comet, elementFile, &picture)) fault("the nights failed");
      checkOutput(out, command.csv, ownTexts, ranged ? "the nights" : "the night with its picture");
      // Whole (the chart's own fuzz target reads the pictures back).
      if (picture.rfind("<?xml", 0) != 0 || picture.size() < 7 ||
          picture.compare(picture.size() - 7, 7, "</svg>\n") != 0) {
        fault("a picture of the night is not whole");
      }
    }
  }
  return 0;
}

#include "night_report/night_report.h"

#include <erfam.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <initializer_list>
#include <vector>

#include "calendar/civil_date.h"
#include "skydata/sky_catalogue.h"
#include "text/csv.h"
#include "text/number_format.h"
#include "text/printable.h"

namespace cometpos {

namespace {

using night::EventKind;
using night::LevelState;

std::string fixed(double value, int decimals) {
  char text[kFixedTextSize];
  return std::string(text, formatFixed(value, decimals, text));
}

// The Unix time of a UT day count, rounded to the nearest minute.
std::time_t unixMinute(double utDays) {
  constexpr double kUnixEpochDays = -10957.0;  // 1970 January 1 from 2000 January 1
  return static_cast<std::time_t>(std::llround((utDays - kUnixEpochDays) * 1440.0) * 60);
}

std::string degrees(double value) { return fixed(value, 1) + "\u00B0"; }

// An azimuth, degrees, with the decimals: one that rounds to 360 written as 0.
std::string azimuth(double value, int decimals) {
  char text[kFixedTextSize];
  return std::string(text, formatAzimuth(value, decimals, text));
}

// The IAU constellation of the place at the best moment of a comet of the list (skydata/).
std::string_view constellationAtBest(const night::TonightEntry& entry) {
  const night::MomentFigures& f = entry.window.best.figures;
  return sky::constellationOf(f.raIcrsRad, f.decIcrsRad);
}

}  // namespace

std::string nightTimeText(const Instant& at, const NightTimes& times) {
  const double utDays = daysOn(at, TimeScale::ut1);
  if (!times.local) {
    char text[32];
    return std::string(text, formatIsoMinute(utDays, ' ', text));
  }
  const std::time_t t = unixMinute(utDays);
  std::tm local{};
  char date[64], zone[256];
  if (localtime_r(&t, &local) == nullptr || std::strftime(date, sizeof date, "%Y-%m-%d %H:%M", &local) == 0) {
    return "?";
  }
  // The zone's abbreviation comes from TZ: shown as text, whatever its length.
  if (std::strftime(zone, sizeof zone, "%Z", &local) == 0) return date;
  return std::string(date) + " " + quotedText(zone, 40);
}

std::string nightTimeCsv(const Instant& at) {
  char text[32];
  return std::string(text, formatIsoMinute(daysOn(at, TimeScale::ut1), 'T', text)) + "Z";
}

std::string siteText(const Site& site) {
  const double lat = site.latitudeRad * ERFA_DR2D, lon = site.longitudeEastRad * ERFA_DR2D;
  std::string text = fixed(std::fabs(lat), 4) + "\u00B0 " + (lat < 0 ? "S" : "N") + ", " + fixed(std::fabs(lon), 4) +
                     "\u00B0 " + (lon < 0 ? "W" : "E") + ", " + fixed(site.heightM, 0) + " m";
  if (site.code.empty()) return text;
  std::string named = printableText(site.code);
  if (!site.name.empty()) named.append(" ").append(printableText(site.name));
  return named.append(", ").append(text);
}

namespace {

void line(Channel& out, std::string_view text) {
  printString(out, text);
  endLine(out);
}

void csvLine(Channel& out, const std::string& text) {
  printString(out, text);
  printText(out, "\r");
  endLine(out);
}

std::string eventWords(EventKind kind) {
  switch (kind) {
    case EventKind::sunset: return "sunset";
    case EventKind::civilDusk: return "civil twilight ends";
    case EventKind::nauticalDusk: return "nautical twilight ends";
    case EventKind::astronomicalDusk: return "astronomical twilight ends";
    case EventKind::astronomicalDawn: return "astronomical twilight begins";
    case EventKind::nauticalDawn: return "nautical twilight begins";
    case EventKind::civilDawn: return "civil twilight begins";
    case EventKind::sunrise: return "sunrise";
    case EventKind::cometRise: return "the comet rises";
    case EventKind::cometTransit: return "the comet culminates";
    case EventKind::cometSet: return "the comet sets";
    case EventKind::windowStart: return "window opens";
    case EventKind::windowEnd: return "window closes";
    case EventKind::best: return "best moment";
  }
  return "";
}

bool happens(const night::NightReport& report, EventKind kind) {
  return std::any_of(report.events.begin(), report.events.end(), [&](const auto& e) { return e.kind == kind; });
}

// What does not happen, in words.
std::vector<std::string> missingEvents(const night::NightReport& report) {
  std::vector<std::string> words;
  if (report.sunHorizon == LevelState::alwaysAbove) {
    words.push_back("the Sun does not set");
  } else if (report.sunHorizon == LevelState::alwaysBelow) {
    words.push_back("the Sun does not rise");
  } else {
    if (!happens(report, EventKind::sunset)) words.push_back("no sunset in this night");
    if (!happens(report, EventKind::sunrise)) words.push_back("no sunrise in this night");
  }
  const struct {
    LevelState state;
    const char* name;
    const char* level;
    EventKind dusk, dawn;
  } twilights[] = {
      {report.civil, "civil", "-6\u00B0", EventKind::civilDusk, EventKind::civilDawn},
      {report.nautical, "nautical", "-12\u00B0", EventKind::nauticalDusk, EventKind::nauticalDawn},
      {report.astronomical, "astronomical", "-18\u00B0", EventKind::astronomicalDusk, EventKind::astronomicalDawn},
  };
  for (const auto& t : twilights) {
    if (t.state == LevelState::alwaysAbove) {
      words.push_back(std::string("no ") + t.name + " darkness: the Sun stays above " + t.level);
    } else if (t.state == LevelState::alwaysBelow) {
      words.push_back(std::string("the Sun stays below ") + t.level + " all night");
    } else {
      if (!happens(report, t.dusk)) words.push_back(std::string("no end of ") + t.name + " twilight in this night");
      if (!happens(report, t.dawn)) words.push_back(std::string("no start of ") + t.name + " twilight in this night");
    }
  }
  if (report.cometHorizon == LevelState::alwaysAbove) {
    words.push_back("the comet is up all night");
  } else if (report.cometHorizon == LevelState::alwaysBelow) {
    words.push_back("the comet never rises");
  }
  if (!happens(report, EventKind::cometTransit)) words.push_back("the comet does not culminate in this night");
  if (!report.reachesMinAltitude) {
    words.push_back("the comet never reaches " + fixed(report.settings.minAltitudeDeg, 1) + "\u00B0");
  }
  if (report.windows.empty()) words.push_back("no window");
  return words;
}

std::string cometFigures(const night::MomentFigures& f) {
  if (!f.haveComet) return "no place of the comet";
  std::string text = "altitude " + degrees(f.altitudeDeg) + ", azimuth " + azimuth(f.azimuthDeg, 1) +
                     "\u00B0, elongation " + degrees(f.elongationDeg);
  if (f.m1) text += ", m1 " + fixed(*f.m1, 1);
  return text;
}

std::string moonFigures(const night::MomentFigures& f) {
  std::string text = "the Moon at altitude " + degrees(f.moonAltitudeDeg) + ", illuminated " +
                     fixed(f.moonIlluminatedFraction, 2);
  if (f.haveComet) text += ", " + degrees(f.moonSeparationDeg) + " from the comet";
  return text;
}

void writeNightText(Channel& out, const night::NightReport& report, std::string_view cometName, const Site& site,
                    std::string_view dateText, const NightTimes& times) {
  line(out, cometName);
  line(out, std::string("night of ") + std::string(dateText) + " at " + siteText(site) + "; times " +
                (times.local ? "local" : "UT"));
  line(out, "observable: altitude " + fixed(report.settings.minAltitudeDeg, 1) + "\u00B0 or more, the Sun at " +
                fixed(report.settings.sunBelowDeg, 1) + "\u00B0 or lower");
  endLine(out);
  for (const night::NightEvent& e : report.events) {
    if (e.kind == EventKind::best || e.kind == EventKind::windowStart || e.kind == EventKind::windowEnd) continue;
    std::string text = nightTimeText(e.at, times) + "  " + eventWords(e.kind);
    if (e.kind == EventKind::cometTransit && e.figures.haveComet) text += ", altitude " + degrees(e.figures.altitudeDeg);
    line(out, text);
  }
  const std::vector<std::string> missing = missingEvents(report);
  if (!missing.empty()) {
    endLine(out);
    for (const std::string& words : missing) line(out, words);
  }
  for (const night::ObservingWindow& w : report.windows) {
    endLine(out);
    const long minutes = std::lround(night::windowDays(w) * 1440.0);
    line(out, "window " + nightTimeText(w.start, times) + " to " + nightTimeText(w.end, times) + " (" +
                  std::to_string(minutes) + " min)");
    line(out, "  best " + nightTimeText(w.best.at, times) + ": " + cometFigures(w.best.figures));
    line(out, "  " + moonFigures(w.best.figures));
  }
}

// The fields joined into one CSV record.
std::string csvRecord(std::initializer_list<std::string> fields) {
  std::string record;
  for (const std::string& field : fields) {
    if (&field != fields.begin()) record.push_back(',');
    record.append(field);
  }
  return record;
}

std::string csvEvent(const night::NightEvent& e) {
  const night::MomentFigures& f = e.figures;
  const bool c = f.haveComet;
  return csvRecord({std::string(night::eventName(e.kind)), nightTimeCsv(e.at), c ? fixed(f.altitudeDeg, 5) : "",
                    c ? azimuth(f.azimuthDeg, 5) : "", c ? fixed(f.elongationDeg, 5) : "",
                    c && f.m1 ? fixed(*f.m1, 2) : "", fixed(f.moonAltitudeDeg, 5),
                    fixed(f.moonIlluminatedFraction, 3), c ? fixed(f.moonSeparationDeg, 5) : ""});
}

}  // namespace

bool writeNightReport(Channel& out, const night::NightReport& report, std::string_view cometName, const Site& site,
                      std::string_view dateText, const NightTimes& times, bool csv) {
  if (csv) {
    csvLine(out, "event,time_ut,alt_deg,az_deg,elongation_deg,m1,moon_alt_deg,moon_illum,moon_sep_deg");
    for (const night::NightEvent& e : report.events) csvLine(out, csvEvent(e));
  } else {
    writeNightText(out, report, cometName, site, dateText, times);
  }
  return out.error == 0 && flushChannel(out);
}

namespace {

void padRight(std::string& text, std::string_view field, int width) {
  text += field;
  text.append(static_cast<std::size_t>(std::max(width - columnsOf(field), 0)), ' ');
}

void padLeft(std::string& text, std::string_view field, int width) {
  text.append(static_cast<std::size_t>(std::max(width - columnsOf(field), 1)), ' ');
  text += field;
}

}  // namespace

bool writeTonightList(Channel& out, const night::TonightList& list, const night::NightSettings& night,
                      const night::TonightSettings& settings, const Site& site, std::string_view dateText,
                      const NightTimes& times, bool csv) {
  if (csv) {
    csvLine(out, "name,m1,window_start_ut,window_end_ut,best_ut,alt_deg,az_deg,elongation_deg,constellation,"
                 "moon_sep_deg");
    for (const night::TonightEntry& e : list.entries) {
      const night::MomentFigures& f = e.window.best.figures;
      csvLine(out, csvRecord({csvTextCell(e.name), fixed(e.m1, 2), nightTimeCsv(e.window.start),
                              nightTimeCsv(e.window.end), nightTimeCsv(e.window.best.at),
                              fixed(f.altitudeDeg, 5), azimuth(f.azimuthDeg, 5), fixed(f.elongationDeg, 5),
                              std::string(constellationAtBest(e)), fixed(f.moonSeparationDeg, 5)}));
    }
    return out.error == 0 && flushChannel(out);
  }
  line(out, std::string("comets to be seen in the night of ") + std::string(dateText) + " at " + siteText(site) +
                "; times " + (times.local ? "local" : "UT"));
  line(out, "m1 " + fixed(settings.brightestMagnitude, 1) + " or brighter, at altitude " +
                fixed(night.minAltitudeDeg, 1) + "\u00B0 or more with the Sun at " + fixed(night.sunBelowDeg, 1) +
                "\u00B0 or lower for " + fixed(settings.minWindowMinutes, 0) + " min or more");
  endLine(out);
  // Each column as wide as its widest text (a zone's abbreviation may change
  // within the list), the names with a blank after them.
  int nameWidth = columnsOf("name");
  int timeWidth = columnsOf("window opens");
  for (const night::TonightEntry& e : list.entries) {
    nameWidth = std::max(nameWidth, columnsOf(e.name));
    for (const Instant& t : {e.window.start, e.window.end, e.window.best.at}) {
      timeWidth = std::max(timeWidth, columnsOf(nightTimeText(t, times)));
    }
  }
  nameWidth += 1;
  timeWidth += 2;
  std::string heading;
  padRight(heading, "name", nameWidth);
  padLeft(heading, "m1", 5);
  padLeft(heading, "window opens", timeWidth);
  padLeft(heading, "closes", timeWidth);
  padLeft(heading, "best", timeWidth);
  padLeft(heading, "alt (\u00B0)", 8);
  padLeft(heading, "az (\u00B0)", 8);
  padLeft(heading, "elong (\u00B0)", 10);
  padLeft(heading, "con", 5);
  padLeft(heading, "moon (\u00B0)", 9);
  line(out, heading);
  for (const night::TonightEntry& e : list.entries) {
    const night::MomentFigures& f = e.window.best.figures;
    std::string text;
    padRight(text, e.name, nameWidth);
    padLeft(text, fixed(e.m1, 1), 5);
    padLeft(text, nightTimeText(e.window.start, times), timeWidth);
    padLeft(text, nightTimeText(e.window.end, times), timeWidth);
    padLeft(text, nightTimeText(e.window.best.at, times), timeWidth);
    padLeft(text, fixed(f.altitudeDeg, 1), 8);
    padLeft(text, azimuth(f.azimuthDeg, 1), 8);
    padLeft(text, fixed(f.elongationDeg, 1), 10);
    padLeft(text, constellationAtBest(e), 5);
    padLeft(text, fixed(f.moonSeparationDeg, 1), 9);
    line(out, text);
  }
  if (list.entries.empty()) line(out, "no comet of the file can be seen");
  endLine(out);
  line(out, std::to_string(list.withoutMagnitude) + (list.withoutMagnitude == 1 ? " comet" : " comets") +
                " of the file left out: no magnitude given");
  if (list.twoBodyFarFromEpoch > 0) {
    line(out, std::to_string(list.twoBodyFarFromEpoch) + (list.twoBodyFarFromEpoch == 1 ? " comet" : " comets") +
                  " of the file in two-body motion: the elements' epoch more than 10 years from the night");
  }
  return out.error == 0 && flushChannel(out);
}

}  // namespace cometpos

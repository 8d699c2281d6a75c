/*
 * Turns finished night computations into output on a Channel, either as text for a reader or as
 * CSV for programs. Four writers cover one comet's night, the comets of one night, one comet over
 * many nights, and the comets of a range of nights; none of them computes positions, they only
 * format what the structures hold. Text times go through nightTimeText and follow NightTimes (UT
 * or the local zone), while CSV times go through nightTimeCsv and stay in UT. Text tables are
 * first gathered as rows and then laid out by writeColumns, since a column's width depends on all
 * its cells. Write errors are not handled line by line: each writer looks at the channel's error
 * state once, at its end, and flushes.
 */
#include "night_report/night_report.h"

#include <erfam.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <initializer_list>
#include <span>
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

using cometpos::fixedText;

// The Unix time of a UT day count, rounded to the nearest minute.
std::time_t unixMinute(double utDays) {
  // The day fraction becomes whole minutes before it becomes seconds, so the result is a multiple
  // of 60. A time 0.25 days after the epoch day gives 0.25 * 1440 = 360 minutes, then 21600
  // seconds. Rounding here also absorbs the small errors of a sum of day fractions, which
  // localHours relies on.
  return static_cast<std::time_t>(std::llround((utDays - static_cast<double>(kUnixEpochDay)) * 1440.0) * 60);
}

std::string degrees(double value) { return fixedText(value, 1) + "\u00B0"; }

// An azimuth, degrees, with the decimals: one that rounds to 360 written as 0.
std::string azimuth(double value, int decimals) {
  // formatAzimuth fills the buffer and returns the length, which becomes the string's size; no
  // terminating zero is needed.
  char text[kFixedTextSize];
  return std::string(text, formatAzimuth(value, decimals, text));
}

// The IAU constellation of the place at the best moment of a comet of the list (skydata/).
std::string_view constellationAtBest(const night::TonightEntry& entry) {
  // The figures of the window's best moment are used, so the constellation belongs to the same
  // instant as the altitude and azimuth beside it in the lists.
  const night::MomentFigures& f = entry.window.best.figures;
  return sky::constellationOf(f.raIcrsRad, f.decIcrsRad);
}

}  // namespace

// In UT the text has no zone, as the header line names the scale once. In local time each text
// carries its own zone abbreviation, because a night can cross a change of clocks and two times in
// it may then have different offsets.
std::string nightTimeText(const Instant& at, const NightTimes& times) {
  const double utDays = daysOn(at, TimeScale::ut1);
  if (!times.local) {
    char text[32];
    return std::string(text, formatIsoMinute(at, TimeScale::ut1, ' ', text));
  }
  // Local times are rounded to the nearest minute before the conversion, so a rounding up across
  // midnight also moves the date: 23:59:40 is shown as 00:00 of the next day.
  const std::time_t t = unixMinute(utDays);
  std::tm local{};
  char date[64], zone[256];
  // localtime_r gives null when the year does not fit in std::tm, and strftime gives 0 when the
  // text does not fit in its buffer; in both cases the buffer must not be read, and a question
  // mark stands for the time. clockText passes that mark on unchanged.
  if (localtime_r(&t, &local) == nullptr || std::strftime(date, sizeof date, "%Y-%m-%d %H:%M", &local) == 0) {
    return "?";
  }
  // The zone's abbreviation comes from TZ: shown as text, whatever its length.
  if (std::strftime(zone, sizeof zone, "%Z", &local) == 0) return date;
  return std::string(date) + " " + quotedText(zone, 40);
}

// The words that follow "times" in a header line. The offset of a zone can change in the course of
// the nights shown, so it is given for one moment, `at`, and `when` says in words which moment
// that is.
std::string timesText(const NightTimes& times, UtDays at, std::string_view when) {
  if (!times.local) return "UT";
  const double utDays = at.days;
  // An empty zoneName means that no name was given for the zone, and the words then refer to the
  // TZ setting. A name is quoted and cut like any other outside text.
  std::string text =
      "local, " + (times.zoneName.empty() ? std::string("the time zone of TZ") : quotedText(times.zoneName, 80));
  const std::time_t t = unixMinute(utDays);
  std::tm local{};
  char zone[256];
  // The abbreviation and offset are an addition: if the moment is not finite or cannot be
  // converted, the text simply ends after the zone's name.
  if (std::isfinite(utDays) && localtime_r(&t, &local) != nullptr &&
      std::strftime(zone, sizeof zone, "%Z", &local) != 0) {
    text += " (" + quotedText(zone, 40) + ", UT" + formatUtOffset(local.tm_gmtoff) + " at " + std::string(when) + ")";
  }
  return text;
}

// The whole hours of local time between two UT moments, each with its UT place and its local label
// such as "03:00". `zones` is an output: it is emptied first and then receives the abbreviations
// met on the way, joined by slashes.
std::vector<LocalHour> localHours(UtDays from, UtDays to, std::string& zones) {
  const double fromUt = from.days, toUt = to.days;
  std::vector<LocalHour> hours;
  zones.clear();
  // A span above 40 days gives no hours, which bounds the loop below to about 40 * 96 = 3840
  // steps. `zones` has been cleared by now, so the caller gets no names left over from an earlier
  // call.
  if (!std::isfinite(fromUt) || !std::isfinite(toUt) || toUt - fromUt > 40.0) return hours;
  // Every quarter of an hour of UT: zones are offset by whole quarters.
  constexpr double kQuarter = 1.0 / 96.0;
  // Starts at the first quarter not before `from`: 100.005 days is 9600.48 quarters, so the loop
  // begins at 9601 / 96 = 100.0104. The small tolerances keep a bound that lies on a quarter from
  // being lost to rounding. A zone at UT+5:45 has its whole hours at 15 minutes past the UT hour,
  // which steps of half an hour would miss.
  for (double t = std::ceil(fromUt / kQuarter - 1e-9) * kQuarter; t <= toUt + 1e-9; t += kQuarter) {
    const std::time_t unix = unixMinute(t);
    std::tm local{};
    char label[16], zone[256];
    if (localtime_r(&unix, &local) == nullptr) continue;
    // The abbreviation is noted at every quarter, before the test for a whole hour, so a zone is
    // named even if none of its whole hours falls in the span.
    if (std::strftime(zone, sizeof zone, "%Z", &local) != 0) {
      const std::string shown = quotedText(zone, 40);
      if (zones.empty()) {
        zones = shown;
      } else if (zones.size() < 200 && zones.substr(zones.rfind('/') + 1) != shown) {
        zones += "/" + shown;
      }
    }
    // Quarters that are not a whole hour on the local clock are passed over here; the test is made
    // on local minutes, as the UT minutes differ in zones with a part-hour offset.
    if (local.tm_min != 0 || std::strftime(label, sizeof label, "%H:%M", &local) == 0) continue;
    hours.push_back({UtDays(t), label});
  }
  return hours;
}

// A limit is written with as many decimals as it needs and no more: 10 gives "10" and 12.5 gives
// "12.5", so the text shows the setting itself and not a rounded form of it.
std::string limitText(double value) {
  char text[64];
  // The comparison with 0.0 is also true for -0.0, which would otherwise be written as "-0". A
  // value too long for the buffer, such as 1e100 with its 101 digits, falls back to fixedText.
  const auto written = std::to_chars(text, text + sizeof text, value == 0.0 ? 0.0 : value, std::chars_format::fixed);
  return written.ec == std::errc() ? std::string(text, written.ptr) : fixedText(value, 2);
}

// Takes no NightTimes on purpose of the format: the CSV columns are named as UT, and the closing Z
// says the same in each cell.
std::string nightTimeCsv(const Instant& at) {
  char text[32];
  return std::string(text, formatIsoMinute(at, TimeScale::ut1, 'T', text)) + "Z";
}

std::string siteText(const Site& site) {
  // The sign goes into the letter and the number is written from its absolute value: a latitude of
  // -33.5 degrees becomes 33.5000 with S, and zero counts as N or E.
  const double lat = site.latitudeRad * ERFA_DR2D, lon = site.longitudeEastRad * ERFA_DR2D;
  std::string text = fixedText(std::fabs(lat), 4) + "\u00B0 " + (lat < 0 ? "S" : "N") + ", " + fixedText(std::fabs(lon), 4) +
                     "\u00B0 " + (lon < 0 ? "W" : "E") + ", " + fixedText(site.heightM, 0) + " m";
  // The name is shown only together with a code; a site without a code is described by its
  // coordinates alone.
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

// Each line of a text of lines between newlines.
void lines(Channel& out, std::string_view text) {
  // The loop writes the part before each newline and cuts it off together with the newline; what
  // is left is written after the loop. So "a\nb" gives two lines, and a text that ends in a
  // newline gives an empty last line.
  for (std::size_t end; (end = text.find('\n')) != std::string_view::npos; text.remove_prefix(end + 1)) {
    line(out, text.substr(0, end));
  }
  line(out, text);
}

// The carriage return goes out ahead of the ending that endLine writes, so CSV records end
// differently from the lines of the text form.
void csvLine(Channel& out, const std::string& text) {
  printString(out, text);
  printText(out, "\r");
  endLine(out);
}

std::string eventWords(EventKind kind) {
  // Without a default branch a compiler can warn when a new EventKind has no words here. The empty
  // text after the switch serves only a value outside the enumeration.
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
  // Each sentence explains why an event is absent from the list, so the order matters: a state
  // that holds all night is reported as such, and only otherwise is a single crossing reported as
  // missing. That keeps "the Sun does not set" from being followed by "no sunset in this night".
  std::vector<std::string> words;
  if (report.sunHorizon == LevelState::alwaysAbove) {
    words.push_back("the Sun does not set");
  } else if (report.sunHorizon == LevelState::alwaysBelow) {
    words.push_back("the Sun does not rise");
  } else {
    // Here the Sun does cross the horizon, but one of the two crossings may still fall outside the
    // night's bounds, so each is looked up by itself.
    if (!happens(report, EventKind::sunset)) words.push_back("no sunset in this night");
    if (!happens(report, EventKind::sunrise)) words.push_back("no sunrise in this night");
  }
  // The three twilights follow one rule and differ only in level and names. The levels in this
  // table are words only; the states beside them come ready from the report.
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
  // Empty when the report gives no reason, so that no colon is left hanging at the end of the
  // sentence.
  const std::string why = report.noPlaceReason.empty() ? "" : ": " + report.noPlaceReason;
  // Without any place, rising, culminating and altitude mean nothing, so those sentences are left
  // out. The line on windows comes after this choice and is written in either case.
  if (!report.placeSomewhere) {
    words.push_back("the comet has no place in this night" + why);
  } else {
    if (!report.placeEverywhere) words.push_back("the comet has no place for part of the night" + why);
    if (report.cometHorizon == LevelState::alwaysAbove) {
      words.push_back("the comet is up all night");
    } else if (report.cometHorizon == LevelState::alwaysBelow) {
      words.push_back("the comet never rises");
    }
    if (!happens(report, EventKind::cometTransit)) words.push_back("the comet does not culminate in this night");
    if (!report.reachesMinAltitude) {
      words.push_back("the comet never reaches " + limitText(report.settings.minAltitudeDeg) + "\u00B0");
    }
  }
  if (report.windows.empty()) words.push_back("no window");
  return words;
}

std::string cometFigures(const night::MomentFigures& f) {
  // The figures are meaningful only when haveComet is set; leaving here keeps unset numbers from
  // being printed as if they were a place.
  if (!f.haveComet) return "no place of the comet";
  std::string text = "altitude " + degrees(f.altitudeDeg) + ", azimuth " + azimuth(f.azimuthDeg, 1) +
                     "\u00B0, elongation " + degrees(f.elongationDeg);
  if (f.m1) text += ", m1 " + fixedText(*f.m1, 1);
  return text;
}

std::string moonFigures(const night::MomentFigures& f) {
  std::string text = "the Moon at altitude " + degrees(f.moonAltitudeDeg) + ", illuminated " +
                     fixedText(f.moonIlluminatedFraction, 2);
  // The Moon's own figures do not depend on the comet, but the separation needs both bodies.
  if (f.haveComet) text += ", " + degrees(f.moonSeparationDeg) + " from the comet";
  return text;
}

// "observable: altitude 10° or more, the Sun at -12° or lower".
std::string observableText(const NightSettings& settings) {
  return "observable: altitude " + limitText(settings.minAltitudeDeg) + "\u00B0 or more, the Sun at " +
         limitText(settings.sunBelowDeg) + "\u00B0 or lower";
}

// The text form in order: name, note, night and site, limits, the timed events, what does not
// happen, and then one block for each window. An empty line goes before each block only when the
// block exists.
void writeNightText(Channel& out, const night::NightReport& report, std::string_view cometName, const Site& site,
                    std::string_view dateText, const NightTimes& times, std::string_view note) {
  line(out, cometName);
  if (!note.empty()) lines(out, note);
  line(out, std::string("night of ") + std::string(dateText) + " at " + siteText(site) + "; times " +
                timesText(times, report.night.start, "the night's start"));
  line(out, observableText(report.settings));
  endLine(out);
  for (const night::NightEvent& e : report.events) {
    // The windows and their best moments are events too, but they get fuller blocks of their own
    // below and would otherwise appear twice.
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
    // A window length is in days; 0.0625 days times 1440 gives 90 minutes.
    const long minutes = std::lround(night::windowDays(w) * 1440.0);
    line(out, "window " + nightTimeText(w.start, times) + " to " + nightTimeText(w.end, times) + " (" +
                  std::to_string(minutes) + " min)");
    line(out, "  best " + nightTimeText(w.best.at, times) + ": " + cometFigures(w.best.figures));
    line(out, "  " + moonFigures(w.best.figures));
  }
}

// The fields joined into one CSV record.
std::string csvRecord(std::span<const std::string> fields) {
  // Fields are joined as they are, with no quoting. A field that may hold a comma or a quotation
  // mark must be made into a cell beforehand, as the lists do with csvTextCell for the names.
  std::string record;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) record.push_back(',');
    record.append(fields[i]);
  }
  return record;
}
std::string csvRecord(std::initializer_list<std::string> fields) {
  // The span only points at the list's strings, which live until the caller's full expression
  // ends, long enough for the join.
  return csvRecord(std::span<const std::string>(fields.begin(), fields.size()));
}
std::string csvRecord(const std::vector<std::string>& fields) { return csvRecord(std::span<const std::string>(fields)); }

std::string csvEvent(const night::NightEvent& e) {
  const night::MomentFigures& f = e.figures;
  const bool c = f.haveComet;
  // A missing figure becomes an empty cell, never a left-out one, so each record keeps the nine
  // fields of the header in writeNightReport. The Moon's altitude and illumination are filled even
  // without a place of the comet.
  return csvRecord({std::string(night::eventName(e.kind)), nightTimeCsv(e.at), c ? fixedText(f.altitudeDeg, 5) : "",
                    c ? azimuth(f.azimuthDeg, 5) : "", c ? fixedText(f.elongationDeg, 5) : "",
                    c && f.m1 ? fixedText(*f.m1, 2) : "", fixedText(f.moonAltitudeDeg, 5),
                    fixedText(f.moonIlluminatedFraction, 3), c ? fixedText(f.moonSeparationDeg, 5) : ""});
}

}  // namespace

// The CSV form holds the events alone: name, site, date, note and the choice of time zone play no
// part in it.
bool writeNightReport(Channel& out, const night::NightReport& report, std::string_view cometName, const Site& site,
                      std::string_view dateText, const NightTimes& times, bool csv, std::string_view note) {
  if (csv) {
    csvLine(out, "event,time_ut,alt_deg,az_deg,elongation_deg,m1,moon_alt_deg,moon_illum,moon_sep_deg");
    for (const night::NightEvent& e : report.events) csvLine(out, csvEvent(e));
  } else {
    writeNightText(out, report, cometName, site, dateText, times, note);
  }
  // False when a write has failed or the flush fails. After an earlier error the flush is not
  // attempted, as the && stops there; the other writers end in the same way.
  return out.error == 0 && flushChannel(out);
}

namespace {

// A column of a text table: its heading, and whether its cells stand to the
// right (numbers) or to the left (names, times).
struct Column {
  std::string_view heading;
  bool right = false;
};

// A row of a text table: its cells from the first column on; a row with
// fewer cells than the table has columns gets `rest` after its last one.
struct TableRow {
  std::vector<std::string> cells;
  std::string rest;
};

// The table: each column as wide as its widest cell or heading, two blanks
// between columns, no blanks at the ends of the lines.
void writeColumns(Channel& out, const std::vector<Column>& columns, const std::vector<TableRow>& rows) {
  // Widths are counted by columnsOf and not by size(), because a degree sign or an accented letter
  // takes several bytes in UTF-8 but fewer places on the screen. `rest` is left out of the count,
  // so a long sentence does not stretch a column.
  std::vector<int> widths;
  for (const Column& c : columns) widths.push_back(columnsOf(c.heading));
  for (const TableRow& row : rows) {
    for (std::size_t k = 0; k < row.cells.size() && k < widths.size(); ++k) {
      widths[k] = std::max(widths[k], columnsOf(row.cells[k]));
    }
  }
  const auto writeRow = [&](const std::vector<std::string_view>& cells, std::string_view rest) {
    std::string text;
    for (std::size_t k = 0; k < cells.size() && k < columns.size(); ++k) {
      if (k > 0) text += "  ";
      // The difference is held at 0 or more before the cast, as a negative number would turn into
      // a huge count of blanks.
      const auto blanks = static_cast<std::size_t>(std::max(widths[k] - columnsOf(cells[k]), 0));
      if (columns[k].right) text.append(blanks, ' ');
      text += cells[k];
      if (!columns[k].right) text.append(blanks, ' ');
    }
    // The cells before `rest` are already padded, so the sentence begins where the next column
    // would. In a row without cells it starts at the margin.
    if (!rest.empty()) text.append(text.empty() ? "" : "  ").append(rest);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    line(out, text);
  };
  std::vector<std::string_view> headings;
  for (const Column& c : columns) headings.push_back(c.heading);
  writeRow(headings, {});
  // The cells are passed as views into `rows`, which outlives the call, so no text is copied for
  // the layout.
  for (const TableRow& row : rows) writeRow({row.cells.begin(), row.cells.end()}, row.rest);
}

// "m1 12 or brighter, at altitude 10° or more with the Sun at -12° or lower for 15 min or more".
std::string listLimits(const NightSettings& night, const TonightSettings& settings) {
  return "m1 " + limitText(settings.brightestMagnitude) + " or brighter, at altitude " +
         limitText(night.minAltitudeDeg) + "\u00B0 or more with the Sun at " + limitText(night.sunBelowDeg) +
         "\u00B0 or lower for " + limitText(settings.minWindowMinutes) + " min or more";
}

// "the Sun does not get down to -12°".
std::string notDark(const NightSettings& night) {
  return "the Sun does not get down to " + limitText(night.sunBelowDeg) + "\u00B0";
}

// The list's closing lines, when there is anything to say: the comets left
// out for want of a magnitude, those taken in two-body motion for an epoch
// far from `nights` ("the night", "the nights"), and those whose motion
// gives no place for some or all of them.
void leftOutLines(Channel& out, int withoutMagnitude, int twoBody, int withoutPlace, std::string_view nights) {
  if (withoutMagnitude == 0 && twoBody == 0 && withoutPlace == 0) return;
  endLine(out);
  if (withoutMagnitude > 0) {
    line(out, std::to_string(withoutMagnitude) + (withoutMagnitude == 1 ? " comet" : " comets") +
                  " of the file left out: no magnitude given");
  }
  if (twoBody > 0) {
    // The 10 years are written out here and not derived: they stand for kListIntegrationDays,
    // 3652.5 / 365.25 = 10. A change of that constant needs a change of these words.
    line(out, std::to_string(twoBody) + (twoBody == 1 ? " comet" : " comets") +
                  " of the file in two-body motion: the elements' epoch more than 10 years from " + std::string(nights));
  }
  if (withoutPlace > 0) {
    line(out, std::to_string(withoutPlace) + (withoutPlace == 1 ? " comet" : " comets") +
                  " of the file without a place for some or all of " + std::string(nights) +
                  ": the integration stops short (a path into the Sun or a planet, an orbit of days)");
  }
}

std::string count(int n, std::string_view one, std::string_view many) {
  // The caller gives noun and verb together, so that both agree with the number: 1 gives "1 comet
  // has" and 3 gives "3 comets have".
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// The list's header lines on the night's Sun and Moon.
void summaryLines(Channel& out, const night::NightSummary& summary, const NightSettings& night,
                  const NightTimes& times) {
  if (!summary.dark) {
    // An empty `dark` means that no part of the night is dark by the settings' level, not that the
    // Sun stays above the horizon.
    line(out, "never dark: the Sun stays above " + limitText(night.sunBelowDeg) + "\u00B0");
  } else if (summary.dark->start == summary.night.start && summary.dark->end == summary.night.end) {
    // The comparison is exact: it holds when the dark span has the very bounds of the night, that
    // is, when it was not cut short by a crossing at either end.
    line(out, "dark all night");
  } else {
    line(out, "dark from " + nightTimeText(night::nightInstant(summary.dark->start), times) + " to " +
                  nightTimeText(night::nightInstant(summary.dark->end), times));
  }
  std::string moon = "the Moon illuminated " + fixedText(summary.moonFraction, 2);
  // With no crossing of the horizon the Moon stays on the side where it began, so its state at the
  // start holds for the whole night.
  if (summary.moon.horizon.empty()) {
    moon += summary.moon.upAtStart ? ", up all night" : ", below the horizon all night";
  }
  for (const night::Crossing& c : summary.moon.horizon) {
    moon += std::string(c.rising ? ", rises " : ", sets ") + nightTimeText(night::nightInstant(c.time), times);
  }
  line(out, moon);
}

// Whether the comet of the list searched has a fitted m1.
bool fittedM1(const FittedMarks* marks, std::size_t comet) {
  // `comet` is a place in the list of comets searched, not in the sorted output, so `fitted` must
  // be in the order of that list. No marks, or a place beyond their end, counts as not fitted.
  return marks && comet < marks->fitted.size() && marks->fitted[comet];
}

}  // namespace

// The comets of one night. When `marks` is given, a magnitude from a fit is told apart from one of
// the file: by an extra column in the CSV, by an asterisk in the text. An empty list still gives
// the CSV header, while the text says why it is empty.
bool writeTonightList(Channel& out, const night::TonightList& list, const night::NightSummary& summary,
                      const NightSettings& night, const TonightSettings& settings, const Site& site,
                      std::string_view dateText, const NightTimes& times, bool csv, const FittedMarks* marks) {
  if (csv) {
    csvLine(out, std::string("name,m1,window_start_ut,window_end_ut,best_ut,alt_deg,az_deg,elongation_deg,"
                             "constellation,moon_sep_deg") +
                     (marks ? ",m1_source" : ""));
    for (const night::TonightEntry& e : list.entries) {
      const night::MomentFigures& f = e.window.best.figures;
      std::vector<std::string> cells = {csvTextCell(e.name), fixedText(e.m1, 2), nightTimeCsv(e.window.start),
                                        nightTimeCsv(e.window.end), nightTimeCsv(e.window.best.at),
                                        fixedText(f.altitudeDeg, 5), azimuth(f.azimuthDeg, 5), fixedText(f.elongationDeg, 5),
                                        std::string(constellationAtBest(e)), fixedText(f.moonSeparationDeg, 5)};
      // Added under the same condition as m1_source in the header, so records and header have the
      // same number of fields.
      if (marks) cells.push_back(fittedM1(marks, e.comet) ? "fit" : "file");
      csvLine(out, csvRecord(cells));
    }
    return out.error == 0 && flushChannel(out);
  }
  line(out, std::string("comets to be seen in the night of ") + std::string(dateText) + " at " + siteText(site) +
                "; times " + timesText(times, summary.night.start, "the night's start"));
  line(out, listLimits(night, settings));
  summaryLines(out, summary, night, times);
  endLine(out);
  if (list.entries.empty()) {
    std::string why = "no comet of the file can be seen: ";
    // The reasons go from the general to the particular: no darkness at all, then no comet high
    // enough in the dark, then windows that fail by brightness or length. The counts can be
    // trusted for this because an empty list has had every comet with a magnitude searched.
    if (!list.dark) {
      why += notDark(night) + " this night";
    } else if (list.fainter == 0 && list.tooShort == 0) {
      why += "none is at " + limitText(night.minAltitudeDeg) + "\u00B0 or higher while it is dark";
    } else {
      std::vector<std::string> parts;
      if (list.fainter > 0) {
        parts.push_back(count(list.fainter, "comet has", "comets have") + " a window of " +
                        limitText(settings.minWindowMinutes) + " min or more but " +
                        (list.fainter == 1 ? "is" : "are") + " fainter than m1 " +
                        limitText(settings.brightestMagnitude));
      }
      if (list.tooShort > 0) {
        parts.push_back(count(list.tooShort, "comet has", "comets have") + " only windows shorter than " +
                        limitText(settings.minWindowMinutes) + " min");
      }
      // At least one count is above zero in this branch, so parts[0] exists; with both, the two
      // sentences are joined by a semicolon.
      why += parts.size() == 2 ? parts[0] + "; " + parts[1] : parts[0];
    }
    line(out, why);
  } else {
    std::vector<TableRow> rows;
    for (const night::TonightEntry& e : list.entries) {
      const night::MomentFigures& f = e.window.best.figures;
      // The asterisk is part of the cell, as in "8.3*", so it counts towards the width of the
      // column. The note written after the table belongs to it.
      rows.push_back({{e.name, fixedText(e.m1, 1) + (fittedM1(marks, e.comet) ? "*" : ""),
                       nightTimeText(e.window.start, times), nightTimeText(e.window.end, times),
                       nightTimeText(e.window.best.at, times), fixedText(f.altitudeDeg, 1), azimuth(f.azimuthDeg, 1),
                       fixedText(f.elongationDeg, 1), std::string(constellationAtBest(e)), fixedText(f.moonSeparationDeg, 1)},
                      {}});
    }
    writeColumns(out,
                 {{"name"}, {"m1", true}, {"window opens"}, {"closes"}, {"best moment"}, {"alt (\u00B0)", true},
                  {"az (\u00B0)", true}, {"elong (\u00B0)", true}, {"con"}, {"moon sep (\u00B0)", true}},
                 rows);
  }
  leftOutLines(out, list.withoutMagnitude, list.twoBodyFarFromEpoch, list.withoutPlace, "the night");
  if (marks) line(out, marks->note);
  return out.error == 0 && flushChannel(out);
}

namespace {

// A time of a night's line: "10-15 01:27" (UT) or "10-15 03:27 CEST", the
// year left to the night's date.
std::string clockText(const Instant& at, const NightTimes& times) {
  const std::string text = nightTimeText(at, times);
  // Only a year of exactly four digits is cut off: "2024-10-15 01:27" becomes "10-15 01:27". A
  // question mark is too short, and a year with a sign or five digits has no hyphen at that place,
  // so these stay whole. The length is tested first, which keeps text[4] within bounds.
  const bool dated = text.size() > 5 && text[4] == '-' && std::all_of(text.begin(), text.begin() + 4, [](char c) {
    return c >= '0' && c <= '9';
  });
  return dated ? text.substr(5) : text;
}

std::string minutes(double days) { return fixedText(days * 1440.0, 0); }

// A night without a window, in words.
std::string noWindowWords(const night::NightRecord& r, const NightSettings& settings) {
  // The reason was settled when the record was made and is only put into words here. The switch
  // has no default, so the empty text at the end serves `none` as well.
  const std::string level = limitText(settings.minAltitudeDeg) + "\u00B0";
  switch (r.why) {
    case night::NoWindow::none: break;
    case night::NoWindow::neverDark: return "never dark: " + notDark(settings);
    case night::NoWindow::noPlace: return "no window: the orbit gives no place of the comet";
    case night::NoWindow::neverHighEnough: return "no window: the comet never reaches " + level;
    case night::NoWindow::lowWhileDark: return "no window: the comet is below " + level + " while it is dark";
  }
  return "";
}

std::string csvRecordOf(const night::NightRecord& r) {
  // Fifteen cells, all empty at first and filled by index; the indexes must follow the header in
  // writeNightRecords. Whatever the night lacks simply stays an empty cell.
  std::vector<std::string> f(15);
  f[0] = formatIsoDate(r.date);
  // Darkness is written whether or not there is a window, so a night that is dark but has none
  // still shows its dark span.
  if (r.dark) {
    f[1] = nightTimeCsv(night::nightInstant(r.dark->start));
    f[2] = nightTimeCsv(night::nightInstant(r.dark->end));
  }
  if (r.window) {
    const night::ObservingWindow& w = *r.window;
    const night::MomentFigures& m = w.best.figures;
    f[3] = nightTimeCsv(w.start);
    f[4] = nightTimeCsv(w.end);
    f[5] = fixedText(night::windowDays(w) * 1440.0, 1);
    f[6] = nightTimeCsv(w.best.at);
    if (m.haveComet) {
      f[7] = fixedText(m.altitudeDeg, 5);
      f[8] = azimuth(m.azimuthDeg, 5);
      f[9] = fixedText(m.elongationDeg, 5);
      if (m.m1) f[10] = fixedText(*m.m1, 2);
      // The separation stands after the Moon's columns in the record but needs a place of the
      // comet, so it is filled here, out of the order of the indexes.
      f[13] = fixedText(m.moonSeparationDeg, 5);
    }
    f[11] = fixedText(m.moonAltitudeDeg, 5);
    f[12] = fixedText(m.moonIlluminatedFraction, 3);
    f[14] = fixedText(r.moonlessMinutes, 1);
  }
  std::string record;
  for (std::size_t k = 0; k < f.size(); ++k) record.append(k == 0 ? "" : ",").append(f[k]);
  return record;
}

// "2024-10-01 to 2024-10-31": the nights of the records or of the range.
std::string nightsText(CivilDay first, CivilDay last) {
  // A single night is written as one date, without "to".
  return formatIsoDate(first) + (last > first ? " to " + formatIsoDate(last) : std::string());
}

}  // namespace

bool writeNightRecords(Channel& out, const std::vector<night::NightRecord>& records, std::string_view cometName,
                       const NightSettings& settings, const Site& site, const NightTimes& times, bool csv,
                       std::string_view note) {
  if (csv) {
    csvLine(out, "night,dark_start_ut,dark_end_ut,window_start_ut,window_end_ut,window_min,best_ut,alt_deg,az_deg,"
                 "elongation_deg,m1,moon_alt_deg,moon_illum,moon_sep_deg,moonless_min");
    for (const night::NightRecord& r : records) csvLine(out, csvRecordOf(r));
    return out.error == 0 && flushChannel(out);
  }
  line(out, cometName);
  if (!note.empty()) lines(out, note);
  // front() and back() need at least one record; with none the line on nights and site is left
  // out.
  if (!records.empty()) {
    line(out, "nights of " + nightsText(records.front().date, records.back().date) + " at " + siteText(site) +
                  "; times " + timesText(times, records.front().night.start, "the first night's start"));
  }
  line(out, observableText(settings));
  endLine(out);
  std::vector<TableRow> rows;
  for (const night::NightRecord& r : records) {
    TableRow row;
    row.cells.push_back(formatIsoDate(r.date));
    // Cells go by position, so a row that goes on to its window needs both of these. Without
    // darkness the row has only its date, and the reason follows directly after it.
    if (r.dark) {
      row.cells.push_back(clockText(night::nightInstant(r.dark->start), times));
      row.cells.push_back(clockText(night::nightInstant(r.dark->end), times));
    }
    if (!r.window) {
      // The row ends early and its reason goes into `rest`, so the sentence runs across the
      // remaining columns without widening them.
      row.rest = noWindowWords(r, settings);
      rows.push_back(std::move(row));
      continue;
    }
    const night::ObservingWindow& w = *r.window;
    const night::MomentFigures& m = w.best.figures;
    for (const Instant& at : {w.start, w.end}) row.cells.push_back(clockText(at, times));
    row.cells.push_back(minutes(night::windowDays(w)));
    row.cells.push_back(clockText(w.best.at, times));
    if (m.haveComet) {
      row.cells.insert(row.cells.end(), {fixedText(m.altitudeDeg, 1), azimuth(m.azimuthDeg, 1),
                                         fixedText(m.elongationDeg, 1), m.m1 ? fixedText(*m.m1, 1) : "-"});
    } else {
      // Four dashes, one each for altitude, azimuth, elongation and m1, keep the Moon's figures
      // that follow under their own headings.
      row.cells.insert(row.cells.end(), {"-", "-", "-", "-"});
    }
    row.cells.insert(row.cells.end(), {fixedText(m.moonAltitudeDeg, 1), fixedText(m.moonIlluminatedFraction, 2),
                                       m.haveComet ? fixedText(m.moonSeparationDeg, 1) : "-",
                                       fixedText(r.moonlessMinutes, 0)});
    rows.push_back(std::move(row));
  }
  // The fifteen columns match a full row: the date, two dark times, five cells for the window and
  // its best moment with the length between them, and the figures of comet and Moon.
  writeColumns(out,
               {{"night"}, {"dark from"}, {"to"}, {"window opens"}, {"closes"}, {"min", true}, {"best moment"},
                {"alt (\u00B0)", true}, {"az (\u00B0)", true}, {"elong (\u00B0)", true}, {"m1", true},
                {"moon alt (\u00B0)", true}, {"illum", true}, {"moon sep (\u00B0)", true}, {"moonless (min)", true}},
               rows);
  return out.error == 0 && flushChannel(out);
}

// Each comet gets one line for the whole range, which draws on two nights that may differ:
// `brightest` gives the m1 and its date, `best` the window, its best moment and the altitude. The
// CSV therefore has both brightest_m1 and best_m1.
bool writeRangeList(Channel& out, const night::RangeList& list, const NightSettings& night,
                    const TonightSettings& settings, const Site& site, const NightTimes& times, bool csv,
                    const FittedMarks* marks) {
  const auto constellation = [](const night::RangeEntry& e) { return std::string(constellationAtBest(e.best)); };
  if (csv) {
    csvLine(out, std::string("name,brightest_m1,brightest_night,first_night,last_night,nights,best_night,"
                             "window_start_ut,window_end_ut,window_min,best_ut,best_m1,alt_deg,moonless_min,"
                             "constellation") +
                     (marks ? ",m1_source" : ""));
    for (const night::RangeEntry& e : list.entries) {
      const night::ObservingWindow& w = e.best.window;
      const night::ListedNight& brightest = e.brightest;
      std::vector<std::string> cells = {csvTextCell(e.best.name), fixedText(brightest.m1, 2),
                                        formatIsoDate(brightest.date), formatIsoDate(e.firstDate),
                                        formatIsoDate(e.lastDate), std::to_string(e.nightCount),
                                        formatIsoDate(e.bestDate), nightTimeCsv(w.start), nightTimeCsv(w.end),
                                        fixedText(night::windowDays(w) * 1440.0, 1), nightTimeCsv(w.best.at),
                                        fixedText(e.best.m1, 2), fixedText(w.best.figures.altitudeDeg, 5),
                                        fixedText(e.longestMoonlessMinutes, 1), constellation(e)};
      if (marks) cells.push_back(fittedM1(marks, e.best.comet) ? "fit" : "file");
      csvLine(out, csvRecord(cells));
    }
    return out.error == 0 && flushChannel(out);
  }
  const std::string nights =
      list.dates.empty() ? std::string() : nightsText(list.dates.front(), list.dates.back());
  // Half a day added to the date's day count gives 12:00 UT of the first date, the moment named in
  // the words that follow. Without dates a zero stands in, as front() must not be called on an
  // empty list.
  line(out, "comets to be seen in the nights of " + nights + " at " + siteText(site) + "; times " +
                timesText(times, UtDays(list.dates.empty() ? 0.0 : list.dates.front().days + 0.5),
                          "the first night's 12:00 UT"));
  line(out, listLimits(night, settings));
  line(out, "m1: the brightest of its nights, on the night brightest; best night: its longest window (min), its best "
            "moment and altitude; moonless: the most minutes without the Moon of a window");
  endLine(out);
  if (list.entries.empty()) {
    // The reason is added only when not one night was dark; otherwise the causes can differ from
    // night to night, and the line ends without one.
    line(out, "no comet of the file can be seen on these nights" +
                  (list.darkNights == 0 ? ": " + notDark(night) + " on any of them" : std::string()));
  } else {
    std::vector<TableRow> rows;
    for (const night::RangeEntry& e : list.entries) {
      const night::ObservingWindow& w = e.best.window;
      const night::ListedNight& brightest = e.brightest;
      // The moonless minutes are the longest of the comet's windows and need not belong to the
      // best night shown beside them, as the line above the table explains.
      rows.push_back({{e.best.name, fixedText(brightest.m1, 1) + (fittedM1(marks, e.best.comet) ? "*" : ""),
                       formatIsoDate(brightest.date), formatIsoDate(e.firstDate),
                       formatIsoDate(e.lastDate), std::to_string(e.nightCount),
                       formatIsoDate(e.bestDate), minutes(night::windowDays(w)), clockText(w.best.at, times),
                       fixedText(w.best.figures.altitudeDeg, 1), fixedText(e.longestMoonlessMinutes, 0), constellation(e)},
                      {}});
    }
    writeColumns(out,
                 {{"name"}, {"m1", true}, {"brightest"}, {"first night"}, {"last night"}, {"nights", true},
                  {"best night"}, {"min", true}, {"best moment"}, {"alt (\u00B0)", true}, {"moonless", true},
                  {"con"}},
                 rows);
  }
  leftOutLines(out, list.withoutMagnitude, list.twoBodyFarFromEpoch, list.withoutPlace, "the nights");
  if (marks) line(out, marks->note);
  return out.error == 0 && flushChannel(out);
}

}  // namespace cometpos

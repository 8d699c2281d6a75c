#include "table/ephemeris.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "calendar/civil_date.h"
#include "classic/place/place_parts.h"
#include "classic/position/prepared_orbit.h"
#include "classic/position/record_elements.h"
#include "provenance/provenance.h"
#include "sky/figures.h"
#include "sky/sky.h"
#include "skydata/sky_catalogue.h"
#include "text/number_format.h"
#include "text/printable.h"
#include "timescale/delta_t.h"

#include <erfa.h>
#include <erfam.h>

namespace cometpos {

namespace {

constexpr double kSecondsPerDay = 86400.0;

// The number of whole seconds in the days, when they are that to within a
// microsecond.
std::optional<double> wholeSeconds(double days) {
  const double seconds = days * kSecondsPerDay, whole = std::round(seconds);
  if (!(std::fabs(seconds - whole) < 1e-6)) return std::nullopt;
  return whole;
}

bool wholeMinutes(double days) {
  const std::optional<double> seconds = wholeSeconds(days);
  return seconds && std::fmod(*seconds, 60.0) == 0.0;
}

}  // namespace

namespace {

// The rows of a range, whether they run in whole seconds decided once for
// all of them.
struct RowDays {
  EphemerisRange range;
  std::optional<double> fromSeconds, stepSeconds;  // both, or neither: from and a step of 1 s or more
};

RowDays rowDaysOf(const EphemerisRange& range) {
  RowDays rows{range, wholeSeconds(range.from.days), wholeSeconds(range.step)};
  if (!rows.fromSeconds || !(rows.stepSeconds && *rows.stepSeconds >= 1.0)) rows.fromSeconds = rows.stepSeconds = {};
  return rows;
}

// The day count of a row on the range's scale.
double dayOfRow(const RowDays& rows, std::int64_t row) {
  // Exact while row x step stays below 2^53 seconds.
  if (rows.fromSeconds) return (*rows.fromSeconds + static_cast<double>(row) * *rows.stepSeconds) / kSecondsPerDay;
  return rows.range.from.days + static_cast<double>(row) * rows.range.step;
}

}  // namespace

Instant ephemerisInstant(const EphemerisRange& range, std::int64_t row) {
  return instantOfDays(dayOfRow(rowDaysOf(range), row), range.scale);
}

namespace {

// Writes a text at the right of a field of `width` columns.
void putRight(Line& line, std::string_view text, int width) {
  line.blanks(width - columnsOf(text)).add(text);
}

// Writes a number's text (ASCII) at the right of a field of `width` columns.
void putNumber(Line& line, std::string_view text, int width) {
  line.blanks(width - static_cast<int>(text.size())).addAscii(text);
}

// A figure's text at the right of its column, at least one blank before it
// however long it is; "-" for a figure that cannot be written (empty text).
void putFigure(Line& line, std::string_view text, int width) {
  if (text.empty()) text = "-";
  line.blanks(std::max(width - static_cast<int>(text.size()), 1)).addAscii(text);
}

std::string_view number(float value, char* buffer) { return {buffer, formatNumber(value, buffer)}; }

// The header's lines about a site: where it is, the time scale, and what
// the columns are (`notes`, none when empty).
void writeSiteHeader(Channel& out, const Site& site, const std::string& scaleText, std::string_view notes) {
  printString(out, kTopocentricPlaceText);
  printText(out, ", ICRS (mean equator and equinox J2000.0)");
  endLine(out);
  printText(out, "site ");
  printString(out, siteHeaderText(site));
  endLine(out);
  printString(out, scaleText);
  endLine(out);
  if (!notes.empty()) {
    printString(out, notes);
    endLine(out);
  }
}

// What the default columns of a site's table are, as its header has always said.
constexpr std::string_view kDefaultSiteNotes =
    "alt: apparent altitude, refraction at 10 \u00B0C and 1010 hPa; az: from north through east;"
    " airm: airmass; sun: the Sun's altitude;"
    " moon: the Moon's altitude, sep: its distance from the comet, illum: its lit fraction";

// The comet and where its elements come from.
void writeTitle(Channel& out, const CometRecord& comet, std::string_view elementsFile) {
  printString(out, comet.name);
  endLine(out);
  printString(out, elementsSourceLine(comet, elementsFile));
  endLine(out);
}

// The line saying which law m1 comes from: the magnitude parameters given
// (typed or fitted), else the element file's H and n; none when the table
// shows no m1.
void writeMagnitudeLaw(Channel& out, const std::optional<MagnitudeParameters>& given, const CometRecord& comet,
                       bool shown) {
  if (!shown) return;
  char a[kFixedTextSize];
  Line line;
  if (!given) {
    if (!comet.absoluteMagnitude || !comet.slope) return;
    // To the file's tenth, as its columns give them.
    line << "m1 from the element file's law: H ";
    line.addAscii(fixedText(static_cast<double>(*comet.absoluteMagnitude), 1)) << ", n ";
    line.addAscii(fixedText(static_cast<double>(*comet.slope), 1));
    printLine(out, line);
    return;
  }
  if (!given->fitted.empty()) {
    line << "m1 from the law fitted to observations (--magnitude fit): ";
    line.addAscii(given->fitted) << "; not the file's";
    printLine(out, line);
    return;
  }
  line << "m1 from H ";
  line.addAscii(number(given->absolute, a)) << ", n ";
  line.addAscii(number(given->slope, a)) << " as given (--magnitude), not the file's";
  printLine(out, line);
}

// The classic table's header.
void writeHeader(Channel& out, const CometRecord& comet, std::string_view elementsFile, bool magnitudes,
                 const std::optional<MagnitudeParameters>& given) {
  writeTitle(out, comet, elementsFile);
  printString(out, kClassicPlaceText);
  printText(out, "; dates and times TT");
  endLine(out);
  writeMagnitudeLaw(out, given, comet, magnitudes);
  // Each title at the right of its column, as the figures stand.
  Line heading;
  heading << "date (TT)  time ";
  putRight(heading, "RA (h m)", 11);
  putRight(heading, "Dec (\u00B0 ')", 12);
  putRight(heading, "delta (AU)", 14);
  putRight(heading, "r (AU)", 12);
  putRight(heading, "elong (\u00B0)", 10);
  if (magnitudes) putRight(heading, "m1", 7);
  putRight(heading, "con", 5);
  printLine(out, heading);
}

// The fields after the date of a CSV record, empty ones without a position;
// the record's end is the caller's.
void writeCsvFields(Line& line, const JulianDate& julian, const std::optional<DateFigures>& row) {
  char a[kFixedTextSize];
  line << ",";
  line.addAscii(fixedText(static_cast<double>(julian.whole) + static_cast<double>(julian.fraction), 5));
  if (!row) {
    line << ",,,,,,";
    return;
  }
  const SkyPosition& p = row->place;
  line << ",";
  line.addAscii(fixedText(static_cast<double>(p.rightAscension) * 15.0, 5)) << ",";
  line.addAscii(fixedText(static_cast<double>(p.declination), 5)) << ",";
  line.addAscii({a, formatSevenDigits(p.earthDistance, a)}) << ",";
  line.addAscii({a, formatSevenDigits(p.sunDistance, a)}) << ",";
  line.addAscii(fixedText(static_cast<double>(row->elongation), 5)) << ",";
  if (row->magnitude) line.addAscii(fixedText(static_cast<double>(*row->magnitude), 2));
}

// The columns after the date and time of a text row, as the report rounds
// and writes them.
void writeTextColumns(Line& line, const std::optional<DateFigures>& row, bool magnitudes) {
  if (!row) {
    line << "    OUT OF RANGE";
    return;
  }
  char a[kFixedTextSize];
  const SkyPosition& p = row->place;
  const RightAscensionParts ra = formatRightAscension(p.rightAscension);
  const DeclinationParts dec = formatDeclination(p.declination);
  line.blanks(3);
  putNumber(line, number(ra.hours, a), 3);
  line.blanks(1);
  putNumber(line, fixedText(static_cast<double>(ra.minutes), 1), 4);
  line.blanks(3);
  a[0] = dec.signText.front();
  putNumber(line, {a, 1 + formatNumber(dec.degrees, a + 1)}, 4);
  line << "\u00B0 ";
  putNumber(line, number(dec.arcMinutes, a), 2);
  line << "'  ";
  putFigure(line, number(p.earthDistance, a), 12);
  putFigure(line, number(p.sunDistance, a), 12);
  putFigure(line, fixedText(static_cast<double>(row->elongation), 1), 10);
  if (magnitudes) putFigure(line, row->magnitude ? fixedText(static_cast<double>(*row->magnitude), 1) : "", 7);
}

// A row's date and time on the table's scale: in CSV with "T", and to the
// second when the rows have seconds; in text with a blank, to the minute.
void addRowDate(Line& line, const Instant& at, TimeScale scale, bool csv, bool seconds) {
  const double days = daysOn(at, scale);
  char when[32];
  line.addAscii({when, csv && seconds ? formatIsoSecond(days, 'T', when)
                                      : formatIsoMinute(days, csv ? 'T' : ' ', when)});
}

// What a row OUT OF RANGE shows.
EphemerisRow rowWithoutPlace(const Instant& at) {
  constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  return {at, false, kNone, kNone, kNone, std::nullopt};
}

// The constellation column: the IAU abbreviation of the place's
// constellation, or nothing without a place.
void addConstellationCsv(Line& line, double raRad, double decRad, bool hasPlace) {
  line << ",";
  if (hasPlace) line.addAscii(sky::constellationOf(raRad, decRad));
}

void addConstellationText(Line& line, double raRad, double decRad) {
  putFigure(line, sky::constellationOf(raRad, decRad), 5);
}

// Two digits of a whole number 0..99 after the text.
char* twoDigits(char* at, int value) {
  at[0] = static_cast<char>('0' + value / 10);
  at[1] = static_cast<char>('0' + value % 10);
  return at + 2;
}

// "hh mm ss.ss": the right ascension rounded to 0.01 s of time (ERFA's
// eraA2tf carries the rounding into minutes and hours; 24 h is 0 h).
std::string_view sexagesimalRa(double raRad, char* text) {
  char sign;
  int hmsf[4];
  eraA2tf(2, eraAnp(raRad), &sign, hmsf);
  if (hmsf[0] >= 24) hmsf[0] -= 24;
  char* at = twoDigits(text, hmsf[0]);
  *at++ = ' ';
  at = twoDigits(at, hmsf[1]);
  *at++ = ' ';
  at = twoDigits(at, hmsf[2]);
  *at++ = '.';
  at = twoDigits(at, hmsf[3]);
  return {text, static_cast<std::size_t>(at - text)};
}

// "+dd mm ss.s": the declination rounded to 0.1".
std::string_view sexagesimalDec(double decRad, char* text) {
  char sign;
  int dmsf[4];
  eraA2af(1, decRad, &sign, dmsf);
  text[0] = sign;
  char* at = twoDigits(text + 1, dmsf[0]);
  *at++ = ' ';
  at = twoDigits(at, dmsf[1]);
  *at++ = ' ';
  at = twoDigits(at, dmsf[2]);
  *at++ = '.';
  *at++ = static_cast<char>('0' + dmsf[3]);
  return {text, static_cast<std::size_t>(at - text)};
}

// How a column's cells are written in the table's form (text or CSV).
struct PlannedCell {
  std::optional<double> ColumnFigures::* figure;  // nullptr for a Word
  CellForm form;
  int decimals;
  int width;  // text
};

// The text of a column's cell for the row, empty when the row lacks its
// figure; in `buffer` (kFixedTextSize bytes) when it is a number.
// Inlined: a table writes it for every cell.
[[gnu::always_inline]] inline std::string_view cellText(const PlannedCell& cell, const ColumnFigures& figures, char* buffer) {
  const CellForm form = cell.form;
  if (form == CellForm::Word) return figures.constellation;
  const std::optional<double>& value = figures.*(cell.figure);
  if (!value) return {};
  const int decimals = cell.decimals;
  switch (form) {
    case CellForm::Fixed: return {buffer, formatFixed(*value, decimals, buffer)};
    case CellForm::DegreesOfRadians: return {buffer, formatFixed(*value * ERFA_DR2D, decimals, buffer)};
    case CellForm::Azimuth: return {buffer, formatAzimuth(*value, decimals, buffer)};
    case CellForm::HoursMinutes: return sexagesimalRa(*value, buffer);
    case CellForm::DegreesMinutes: return sexagesimalDec(*value, buffer);
    case CellForm::Word: break;
  }
  return {};
}

// A cell of a text row as putFigure puts cellText's: a fixed figure written
// in place, right-aligned in its width after at least one blank.
void putCell(Line& line, const PlannedCell& cell, const ColumnFigures& figures, char* buffer) {
  if ((cell.form == CellForm::Fixed || cell.form == CellForm::DegreesOfRadians) &&
      Line::kCapacity - line.size >= kFixedTextSize + static_cast<std::size_t>(std::max(cell.width, 1))) {
    const std::optional<double>& value = figures.*(cell.figure);
    if (value) {
      const double figure = cell.form == CellForm::Fixed ? *value : *value * ERFA_DR2D;
      const std::size_t n = formatFixedAligned(figure, cell.decimals, cell.width, 1, line.bytes + line.size);
      if (n > 0) {
        line.size += n;
        line.columns += static_cast<int>(n);
        return;
      }
    }
  }
  putFigure(line, cellText(cell, figures, buffer), cell.width);
}

// The columns of a precise table, settled once: those it shows (in text,
// m1 is left out of the default set of a comet without H and n), how their
// cells are written, and what their figures need.
struct ColumnPlan {
  std::vector<const TableColumn*> columns;
  std::vector<PlannedCell> cells;  // the columns' in the table's form
  bool chosen = false;             // by the settings, not the default set
  unsigned needs = kNeedsNothing;
};

ColumnPlan columnPlan(const TableSettings& settings, bool seenFromSite, bool magnitudes) {
  ColumnPlan plan;
  plan.chosen = settings.columns.has_value();
  for (const std::size_t i : plan.chosen ? *settings.columns : tableColumns(seenFromSite, false)) {
    if (i >= kTableColumnCount) continue;
    const TableColumn& column = kTableColumns[i];
    if (column.siteOnly && !seenFromSite) continue;
    if (!settings.csv && !plan.chosen && !magnitudes && column.figure == &ColumnFigures::m1) continue;
    plan.columns.push_back(&column);
    plan.cells.push_back(settings.csv ? PlannedCell{column.figure, column.csvForm, column.csvDecimals, column.width}
                                      : PlannedCell{column.figure, column.textForm, column.textDecimals, column.width});
    plan.needs |= column.needs;
  }
  return plan;
}

// What the chosen columns are, in the words of their notes, "; " between
// them and each said once; empty when none needs a word.
std::string columnNotes(const std::vector<const TableColumn*>& columns) {
  std::vector<std::string_view> said;
  std::string text;
  for (const TableColumn* column : columns) {
    if (column->note.empty() || std::find(said.begin(), said.end(), column->note) != said.end()) continue;
    if (!text.empty()) text += "; ";
    text += column->note;
    said.push_back(column->note);
  }
  return text;
}

// The local dates of a table: its zone, and how wide the text's abbreviations are.
struct LocalDates {
  const LocalZone* zone = nullptr;  // none: UT
  int abbreviationWidth = 0;        // columns
};

// The zone at a UT day count; nothing when the zone cannot say.
std::optional<ZoneOffset> zoneAt(const LocalZone& zone, double utDays) {
  const double seconds = std::round((utDays - static_cast<double>(kUnixEpochDay)) * kSecondsPerDay);
  if (!(std::fabs(seconds) < 9e15)) return std::nullopt;
  std::optional<ZoneOffset> offset = zone(static_cast<std::int64_t>(seconds));
  if (offset && !(std::llabs(offset->offsetSeconds) <= 2 * 86400)) return std::nullopt;
  return offset;
}

// The abbreviation as the text shows it: control characters replaced, at
// most 40 bytes of it.
std::string shownAbbreviation(const ZoneOffset& offset) { return quotedText(offset.abbreviation, 40); }

// The widest abbreviation of the zone over the first year of the range (a
// sample a month apart) and at its last row, at least 3 columns.
int abbreviationWidth(const LocalZone& zone, const EphemerisRange& range) {
  int widest = 3;
  const std::int64_t rows = ephemerisRows(range);
  const double from = range.from.days;
  const double last = rows > 0 ? from + static_cast<double>(rows - 1) * range.step : from;
  const auto take = [&](double days) {
    if (const std::optional<ZoneOffset> offset = zoneAt(zone, days)) {
      widest = std::max(widest, columnsOf(shownAbbreviation(*offset)));
    }
  };
  for (int month = 0; month <= 12 && from + month * 30.5 <= last; ++month) take(from + month * 30.5);
  take(last);
  return widest;
}

// The UT day count of a row as its date is written: to the minute, or to the
// second when the rows have seconds.
double shownDays(double utDays, bool toSecond) {
  const double unit = toSecond ? kSecondsPerDay : 1440.0;
  return std::round(utDays * unit) / unit;
}

// A row's local date in text: "YYYY-MM-DD HH:MM CEST" with the abbreviation
// padded to the table's width; the UT date and "UT" when the zone cannot say.
void addLocalTextDate(Line& line, double utDays, const LocalDates& local) {
  const double shown = shownDays(utDays, false);
  const std::optional<ZoneOffset> offset = zoneAt(*local.zone, shown);
  const std::string abbreviation = offset ? shownAbbreviation(*offset) : "UT";
  const double days = offset ? shown + static_cast<double>(offset->offsetSeconds) / kSecondsPerDay : shown;
  char when[32];
  line.addAscii({when, formatIsoMinute(days, ' ', when)}).blanks(1).add(abbreviation);
  line.blanks(local.abbreviationWidth - columnsOf(abbreviation));
}

// A row's date_local in CSV: "YYYY-MM-DDTHH:MM[:SS]+hh:mm" (seconds in the
// offset too when it has them); nothing when the zone cannot say.
void addLocalCsvDate(Line& line, double utDays, bool seconds, const LocalZone& zone) {
  const double shown = shownDays(utDays, seconds);
  const std::optional<ZoneOffset> offset = zoneAt(zone, shown);
  if (!offset) return;
  const double days = shown + static_cast<double>(offset->offsetSeconds) / kSecondsPerDay;
  char when[32];
  line.addAscii({when, seconds ? formatIsoSecond(days, 'T', when) : formatIsoMinute(days, 'T', when)});
  line.addAscii(formatUtOffset(offset->offsetSeconds));
}

// The header's words on the dates' scale: "dates and times TT", or with UT
// or with TT beside it "dates and times UT; TT = UT + ΔT, ΔT = 69.0 s at the
// first row", or local ones "dates and times local, Australia/Sydney (AEDT,
// UT+11:00 at the first row); TT = UT + ΔT, ...".
std::string scaleLine(TimeScale scale, bool withDeltaT, const Instant& firstRow, const LocalZone* zone,
                      const std::string& zoneName) {
  std::string text = "dates and times ";
  if (zone) {
    text += "local, " + (zoneName.empty() ? std::string("the time zone of TZ") : quotedText(zoneName, 80));
    if (const std::optional<ZoneOffset> offset = zoneAt(*zone, daysOn(firstRow, TimeScale::ut1))) {
      text += " (" + shownAbbreviation(*offset) + ", UT" + formatUtOffset(offset->offsetSeconds) + " at the first row)";
    }
  } else {
    text += scale == TimeScale::ut1 ? "UT" : "TT";
  }
  if (!withDeltaT) return text;
  return text + "; TT = UT + \u0394T, \u0394T = " +
         fixedText(deltaTSeconds(firstRow.ut1.jd1 + firstRow.ut1.jd2), 1) + " s at the first row";
}

// The header of a precise table: the text's lines and headings, or the CSV's row of names.
void writePreciseHeader(Channel& out, const CometRecord& comet, std::string_view elementsFile,
                        const TableSettings& settings, const ColumnPlan& plan, const Site* site,
                        const LocalDates& local, TimeScale scale, const Instant& firstRow, const Instant& lastRow) {
  if (settings.csv) {
    Line names;
    if (scale == TimeScale::ut1) {
      names << "date_ut";
    } else {
      names << "date";
    }
    if (local.zone) names << ",date_local";
    names << ",jd_tt";
    for (const TableColumn* column : plan.columns) {
      names << ",";
      names.addAscii(column->name);
    }
    names << "\r";
    printLine(out, names);
    return;
  }
  writeTitle(out, comet, elementsFile);
  printString(out, motionHeaderLine(comet, settings.motion, firstRow, lastRow));
  endLine(out);
  if (const std::string far = farFromEpochNote(comet, firstRow, lastRow); !far.empty()) {
    printString(out, far);
    endLine(out);
  }
  std::string notes;
  if (plan.chosen) {
    notes = columnNotes(plan.columns);
  } else if (site) {
    notes = kDefaultSiteNotes;
  }
  // A site's table and one in UT say how TT follows from UT.
  const std::string scaleText = scaleLine(scale, site || scale == TimeScale::ut1, firstRow, local.zone,
                                          settings.localZoneName);
  if (site) {
    writeSiteHeader(out, *site, scaleText, notes);
  } else {
    printString(out, kGeocentricPlaceText);
    printText(out, "; ");
    printString(out, scaleText);
    endLine(out);
    if (!notes.empty()) {
      printString(out, notes);
      endLine(out);
    }
  }
  const bool m1Shown = std::any_of(plan.columns.begin(), plan.columns.end(),
                                   [](const TableColumn* column) { return column->figure == &ColumnFigures::m1; });
  writeMagnitudeLaw(out, settings.magnitude, comet, m1Shown);
  // Each title at the right of its column, as the figures stand.
  Line heading;
  if (local.zone) {
    heading << "local date  time";
    heading.blanks(1 + local.abbreviationWidth);
  } else {
    if (scale == TimeScale::ut1) {
      heading << "date (UT)  time ";
    } else {
      heading << "date (TT)  time ";
    }
  }
  for (const TableColumn* column : plan.columns) putRight(heading, column->heading, column->width);
  printLine(out, heading);
}

// The rows of a precise table: each instant on the table's scale (TT, or UT
// with a site), the sky at it from one viewpoint for the whole table (sky/).
bool writePreciseRows(Channel& out, const CometRecord& comet, const EphemerisRange& range,
                      const TableSettings& settings, const ColumnPlan& plan, TimeScale scale, bool seconds,
                      bool magnitudes, const Site* site, const LocalDates& local, std::vector<EphemerisRow>* kept,
                      TableNotes* notes) {
  const bool csv = settings.csv;
  const VisibleRows* visible = site && settings.visible ? &*settings.visible : nullptr;
  sky::RowSweep sweep = sky::rowSweep(comet, settings.motion, site, plan.needs, magnitudes, visible != nullptr);
  std::int64_t unreached = 0;  // rows the integration could not reach
  std::string firstUnreached;
  const RowDays rowDays = rowDaysOf(range);
  const std::int64_t rows = ephemerisRows(range);
  sky::SkyRow point;
  for (std::int64_t k = 0; k < rows; ++k) {
    if (k % 1024 == 0) reportProgress(settings.progress, static_cast<std::uint64_t>(k), static_cast<std::uint64_t>(rows));
    const Instant instant = instantOfDays(dayOfRow(rowDays, k), scale);
    const bool shown = sky::rowAt(sweep, instant, point, visible);
    const std::optional<sky::CometPlace>& place = point.place;
    if (!place && notes && !sky::noPlaceReason(sweep.body).empty() && unreached++ == 0) {
      Line date;
      addRowDate(date, instant, scale, false, false);
      firstUnreached = std::string(date.bytes, date.size) + (scale == TimeScale::ut1 ? " UT: " : " TT: ");
      firstUnreached += sky::noPlaceReason(sweep.body);
    }
    if (!shown) continue;
    const ColumnFigures& figures = point.figures;
    if (kept) {
      kept->push_back(place ? EphemerisRow{instant, true, place->place.raRad, place->place.decRad,
                                           place->elongationDeg, place->m1}
                            : rowWithoutPlace(instant));
    }
    if (!settings.text) continue;
    Line line;
    char a[kFixedTextSize];
    const double utDays = local.zone ? daysOn(instant, TimeScale::ut1) : 0.0;
    if (csv) {
      addRowDate(line, instant, scale, true, seconds);
      if (scale == TimeScale::ut1) line << "Z";
      if (local.zone) {
        line << ",";
        addLocalCsvDate(line, utDays, seconds, *local.zone);
      }
      line << ",";
      line.addAscii(fixedText(instant.tt.jd1 + instant.tt.jd2, 5));
      for (const PlannedCell& cell : plan.cells) {
        line << ",";
        line.addAscii(cellText(cell, figures, a));
      }
      line << "\r";
    } else {
      if (local.zone) {
        addLocalTextDate(line, utDays, local);
      } else {
        addRowDate(line, instant, scale, false, seconds);
      }
      if (place) {
        for (const PlannedCell& cell : plan.cells) putCell(line, cell, figures, a);
      } else {
        line << "    OUT OF RANGE";
      }
    }
    printLine(out, line);
    if (out.error != 0) return false;
  }
  if (unreached > 0) {
    notes->noPlace = unreached == 1 ? "1 row has no place, at " + firstUnreached
                                    : std::to_string(unreached) + " rows have no place, from " + firstUnreached;
  }
  return true;
}

}  // namespace

unsigned columnNeeds(const ColumnChoice& columns, bool seenFromSite) {
  unsigned needs = kNeedsNothing;
  for (const std::size_t i : columns) {
    if (i < kTableColumnCount && (seenFromSite || !kTableColumns[i].siteOnly)) needs |= kTableColumns[i].needs;
  }
  return needs;
}

double csvFigure(const TableColumn& column, const ColumnFigures& figures) {
  if (column.csvForm == CellForm::Word || column.figure == nullptr) return std::numeric_limits<double>::quiet_NaN();
  const std::optional<double>& value = figures.*(column.figure);
  if (!value) return std::numeric_limits<double>::quiet_NaN();
  return column.csvForm == CellForm::DegreesOfRadians ? *value * ERFA_DR2D : *value;
}

namespace {

// The precise table: its header, then its rows.
bool writePreciseTable(Channel& out, const CometRecord& comet, std::string_view elementsFile,
                       const EphemerisRange& range, const TableSettings& settings, bool seconds, bool magnitudes,
                       std::vector<EphemerisRow>* kept, TableNotes* notes) {
  const Site* site = settings.site ? &*settings.site : nullptr;
  const ColumnPlan plan = columnPlan(settings, site != nullptr, magnitudes);
  LocalDates local;
  if (site && settings.localZone) {
    local.zone = &settings.localZone;
    if (!settings.csv) local.abbreviationWidth = abbreviationWidth(settings.localZone, range);
  }
  const TimeScale scale = range.scale;
  if (settings.text) {
    writePreciseHeader(out, comet, elementsFile, settings, plan, site, local, scale, ephemerisInstant(range, 0),
                       ephemerisInstant(range, std::max<std::int64_t>(ephemerisRows(range) - 1, 0)));
  }
  return writePreciseRows(out, comet, range, settings, plan, scale, seconds, magnitudes, site, local, kept, notes) &&
         flushChannel(out);
}

}  // namespace

bool writeEphemeris(Channel& out, const CometRecord& given, std::string_view elementsFile,
                    const EphemerisRange& range, const TableSettings& settings, std::vector<EphemerisRow>* kept,
                    TableNotes* notes) {
  if (notes) *notes = {};
  const bool csv = settings.csv;
  const TableEngine engine = settings.engine;
  const std::optional<MagnitudeParameters>& magnitude = settings.magnitude;
  CometRecord comet = given;
  if (magnitude) {
    comet.absoluteMagnitude = magnitude->absolute;
    comet.slope = magnitude->slope;
  }
  const bool magnitudes = comet.absoluteMagnitude && comet.slope;
  if (notes) {
    EphemerisRange onItsScale = range;
    if (engine == TableEngine::Classic) onItsScale.scale = TimeScale::tt;
    const std::int64_t last = std::max<std::int64_t>(ephemerisRows(range) - 1, 0);
    notes->farFromEpoch =
        farFromEpochNote(comet, ephemerisInstant(onItsScale, 0), ephemerisInstant(onItsScale, last));
  }
  // Seconds in CSV dates when the rows have them.
  const bool seconds = !wholeMinutes(range.from.days) || !wholeMinutes(range.step);
  if (engine == TableEngine::Precise) {
    return writePreciseTable(out, comet, elementsFile, range, settings, seconds, magnitudes, kept, notes);
  }
  if (!settings.text) {
    // The rows alone.
  } else if (csv) {
    printText(out, "date,jd_tt,ra_deg,dec_deg,delta_au,r_au,elongation_deg,m1,constellation\r\n");
  } else {
    writeHeader(out, comet, elementsFile, magnitudes, magnitude);
  }

  const ClassicOrbit orbit = prepareClassicOrbit(classicElements(comet), HyperbolaPolicy::Solve);

  const RowDays rowDays = rowDaysOf(range);
  const std::int64_t rows = ephemerisRows(range);
  for (std::int64_t k = 0; k < rows; ++k) {
    if (k % 1024 == 0) reportProgress(settings.progress, static_cast<std::uint64_t>(k), static_cast<std::uint64_t>(rows));
    const Instant at = instantOfDays(dayOfRow(rowDays, k), TimeScale::tt);
    const CalendarDate date = calendarDateOf(daysOn(at, TimeScale::tt));
    const JulianDate julian = toJulianDate(date.year, date.month, date.day);
    const std::optional<DateFigures> row = dateFiguresAt(orbit, julian, comet.absoluteMagnitude, comet.slope);
    if (kept) {
      constexpr double kRadPerHour = ERFA_D2PI / 24.0;
      kept->push_back(row ? EphemerisRow{at, true, static_cast<double>(row->place.rightAscension) * kRadPerHour,
                                         static_cast<double>(row->place.declination) * ERFA_DD2R,
                                         static_cast<double>(row->elongation),
                                         row->magnitude ? std::optional<double>(static_cast<double>(*row->magnitude)) : std::nullopt}
                          : rowWithoutPlace(at));
    }
    if (!settings.text) continue;
    Line line;
    addRowDate(line, at, TimeScale::tt, csv, seconds);
    // The classic place's RA and Dec (J2000.0) as written, for the constellation.
    const double raRad = row ? static_cast<double>(row->place.rightAscension) * (ERFA_D2PI / 24.0) : 0.0;
    const double decRad = row ? static_cast<double>(row->place.declination) * ERFA_DD2R : 0.0;
    if (csv) {
      writeCsvFields(line, julian, row);
      addConstellationCsv(line, raRad, decRad, row.has_value());
      line << "\r";
    } else {
      writeTextColumns(line, row, magnitudes);
      if (row) addConstellationText(line, raRad, decRad);
    }
    printLine(out, line);
    if (out.error != 0) return false;
  }
  return flushChannel(out);
}

}  // namespace cometpos

#include "table/ephemeris.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "calendar/civil_date.h"
#include "observer/observed_place.h"
#include "place/place_parts.h"
#include "perturbed/planets.h"
#include "place/sky_figures.h"
#include "position/file_elements.h"
#include "position/prepared_orbit.h"
#include "precise/astrometric.h"
#include "precise/file_elements.h"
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
  RowDays rows{range, wholeSeconds(range.from), wholeSeconds(range.step)};
  if (!rows.fromSeconds || !(rows.stepSeconds && *rows.stepSeconds >= 1.0)) rows.fromSeconds = rows.stepSeconds = {};
  return rows;
}

// The day count of a row on the range's scale.
double dayOfRow(const RowDays& rows, std::int64_t row) {
  // Exact while row x step stays below 2^53 seconds.
  if (rows.fromSeconds) return (*rows.fromSeconds + static_cast<double>(row) * *rows.stepSeconds) / kSecondsPerDay;
  return rows.range.from + static_cast<double>(row) * rows.range.step;
}

}  // namespace

Instant ephemerisInstant(const EphemerisRange& range, std::int64_t row, TimeScale scale) {
  return instantOfDays(dayOfRow(rowDaysOf(range), row), scale);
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

std::string_view fixed(double value, int decimals, char* buffer) {
  return {buffer, formatFixed(value, decimals, buffer)};
}

std::string_view number(float value, char* buffer) { return {buffer, formatNumber(value, buffer)}; }

// "48.21000° N, 16.37000° E, 200 m": a site's coordinates as the header gives them.
std::string siteCoordinates(const Site& site) {
  char a[kFixedTextSize];
  const double latitude = site.latitudeRad * ERFA_DR2D, longitude = site.longitudeEastRad * ERFA_DR2D;
  std::string text(fixed(std::fabs(latitude), 5, a));
  text += latitude < 0.0 ? "\u00B0 S, " : "\u00B0 N, ";
  text += fixed(std::fabs(longitude), 5, a);
  text += longitude < 0.0 ? "\u00B0 W, " : "\u00B0 E, ";
  text += fixed(site.heightM, 0, a);
  return text + " m";
}

// The header's lines about a site: where it is, the time scale, the columns
// (the last line left open).
void writeSiteHeader(Channel& out, const Site& site, const Instant& firstRow) {
  printText(out, "topocentric astrometric place with light time from the site, ICRS (mean equator and"
                 " equinox J2000.0)");
  endLine(out);
  printText(out, "site ");
  if (!site.code.empty()) {
    printString(out, printableText(site.code));
    printText(out, " ");
    printString(out, printableText(site.name));
    printText(out, ", ");
  }
  printString(out, siteCoordinates(site));
  printText(out, " (WGS84)");
  endLine(out);
  char a[kFixedTextSize];
  printText(out, "dates and times UT; TT = UT + \u0394T, \u0394T = ");
  printString(out, fixed(deltaTSeconds(firstRow.ut1.jd1 + firstRow.ut1.jd2), 1, a));
  printText(out, " s at the first row");
  endLine(out);
  printText(out, "alt: apparent altitude, refraction at 10 \u00B0C and 1010 hPa; az: from north through east;"
                 " airm: airmass; sun: the Sun's altitude;"
                 " moon: the Moon's altitude, sep: its distance from the comet, illum: its lit fraction");
}

// A number as the shortest text that reads back to it ("1.5e-08").
std::string shortest(double value) {
  char text[32];
  return {text, std::to_chars(text, text + sizeof text, value).ptr};
}

void writeHeader(Channel& out, const CometRecord& comet, std::string_view elementsFile,
                 bool magnitudes, TableEngine engine, std::string_view motion,
                 const std::optional<MagnitudeParameters>& given, const Site* site, const Instant& firstRow) {
  printString(out, comet.name);
  endLine(out);
  printText(out, "elements of J2000.0 from ");
  printString(out, elementsFile);
  printText(out, ", reference ");
  printString(out, publishedIn(comet));
  endLine(out);
  if (!motion.empty()) {
    printString(out, motion);
    endLine(out);
  }
  const bool precise = engine == TableEngine::Precise;
  if (site) {
    writeSiteHeader(out, *site, firstRow);
  } else if (precise) {
    printText(out, "astrometric place with light time, ICRS (mean equator and equinox J2000.0);"
                   " dates and times TT");
  } else {
    printText(out, "astrometric place, mean equator and equinox J2000.0, no light time;"
                   " dates and times TT");
  }
  endLine(out);
  if (given) {
    char a[kFixedTextSize];
    Line line;
    line << "m1 from H ";
    line.addAscii(number(given->absolute, a)) << ", n ";
    line.addAscii(number(given->slope, a)) << " as given (--magnitude), not the file's";
    printLine(out, line);
  }
  // Each title at the right of its column, as the figures stand.
  Line heading;
  if (site) {
    heading << "date (UT)  time ";
  } else {
    heading << "date (TT)  time ";
  }
  putRight(heading, precise ? "RA (h m s)" : "RA (h m)", precise ? 14 : 11);
  putRight(heading, precise ? "Dec (\u00B0 ' \")" : "Dec (\u00B0 ')", precise ? 14 : 12);
  putRight(heading, "delta (AU)", 14);
  putRight(heading, "r (AU)", precise ? 14 : 12);
  putRight(heading, "elong (\u00B0)", 10);
  if (magnitudes) putRight(heading, "m1", 7);
  if (precise) {
    putRight(heading, "motion (\u2033/min)", 16);
    putRight(heading, "PA (\u00B0)", 8);
  }
  if (site) {
    putRight(heading, "alt (\u00B0)", 9);
    putRight(heading, "az (\u00B0)", 8);
    putRight(heading, "airm", 7);
    putRight(heading, "sun (\u00B0)", 9);
    putRight(heading, "moon (\u00B0)", 10);
    putRight(heading, "sep (\u00B0)", 9);
    putRight(heading, "illum", 7);
  }
  putRight(heading, "con", 5);
  printLine(out, heading);
}

// What a row shows of a date that has a position.
struct RowFigures {
  SkyPosition place;
  float elongation;                // degrees
  std::optional<float> magnitude;  // m1, when the file gives H and n and it is finite
};

// The fields after the date of a CSV record, empty ones without a position;
// the record's end is the caller's.
void writeCsvFields(Line& line, const JulianDate& julian, const std::optional<RowFigures>& row) {
  char a[kFixedTextSize];
  line << ",";
  line.addAscii(fixed(static_cast<double>(julian.whole) + static_cast<double>(julian.fraction), 5, a));
  if (!row) {
    line << ",,,,,,";
    return;
  }
  const SkyPosition& p = row->place;
  line << ",";
  line.addAscii(fixed(static_cast<double>(p.rightAscension) * 15.0, 5, a)) << ",";
  line.addAscii(fixed(static_cast<double>(p.declination), 5, a)) << ",";
  line.addAscii({a, formatSevenDigits(p.earthDistance, a)}) << ",";
  line.addAscii({a, formatSevenDigits(p.sunDistance, a)}) << ",";
  line.addAscii(fixed(static_cast<double>(row->elongation), 5, a)) << ",";
  if (row->magnitude) line.addAscii(fixed(static_cast<double>(*row->magnitude), 2, a));
}

// The columns after the date and time of a text row, as the report rounds
// and writes them.
void writeTextColumns(Line& line, const std::optional<RowFigures>& row, bool magnitudes) {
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
  putNumber(line, fixed(static_cast<double>(ra.minutes), 1, a), 4);
  line.blanks(3);
  a[0] = dec.signText.front();
  putNumber(line, {a, 1 + formatNumber(dec.degrees, a + 1)}, 4);
  line << "\u00B0 ";
  putNumber(line, number(dec.arcMinutes, a), 2);
  line << "'  ";
  putFigure(line, number(p.earthDistance, a), 12);
  putFigure(line, number(p.sunDistance, a), 12);
  putFigure(line, fixed(static_cast<double>(row->elongation), 1, a), 10);
  if (magnitudes) putFigure(line, row->magnitude ? fixed(static_cast<double>(*row->magnitude), 1, a) : "", 7);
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

// A precise row's figures.
struct PreciseFigures {
  precise::AstrometricPlace place;
  double elongationDeg;
  std::optional<double> magnitude;  // m1, when the file gives H and n and it is finite
  precise::SkyMotion motion;
};

// What a row seen from a site adds: where the comet and the Sun stand in its sky.
struct SkyFigures {
  std::optional<HorizontalPlace> comet;  // none when the row has no place
  HorizontalPlace sun;
  sky::MoonPlace moon;
  std::optional<double> moonSeparationDeg;  // from the comet; none when the row has no place
};

// The azimuth in degrees rounded to `decimals`, 360 written as 0.
std::string_view azimuthText(double azimuthRad, int decimals, char* buffer) {
  return {buffer, formatAzimuth(azimuthRad * ERFA_DR2D, decimals, buffer)};
}

void writeSkyCsvFields(Line& line, const SkyFigures& sky) {
  char a[kFixedTextSize];
  line << ",";
  if (sky.comet) {
    line.addAscii(fixed(sky.comet->apparentAltitudeRad * ERFA_DR2D, 5, a)) << ",";
    line.addAscii(azimuthText(sky.comet->azimuthRad, 5, a)) << ",";
    if (sky.comet->airmass) line.addAscii(fixed(*sky.comet->airmass, 3, a));
    line << ",";
  } else {
    line << ",,,";
  }
  line.addAscii(fixed(sky.sun.apparentAltitudeRad * ERFA_DR2D, 5, a)) << ",";
  line.addAscii(fixed(sky.moon.horizontal.apparentAltitudeRad * ERFA_DR2D, 5, a)) << ",";
  if (sky.moonSeparationDeg) line.addAscii(fixed(*sky.moonSeparationDeg, 5, a));
  line << ",";
  line.addAscii(fixed(sky.moon.illuminatedFraction, 3, a));
}

void writeSkyTextColumns(Line& line, const SkyFigures& sky) {
  if (!sky.comet) return;
  char a[kFixedTextSize];
  putFigure(line, fixed(sky.comet->apparentAltitudeRad * ERFA_DR2D, 1, a), 9);
  putFigure(line, azimuthText(sky.comet->azimuthRad, 1, a), 8);
  putFigure(line, sky.comet->airmass ? fixed(*sky.comet->airmass, 2, a) : "", 7);
  putFigure(line, fixed(sky.sun.apparentAltitudeRad * ERFA_DR2D, 1, a), 9);
  putFigure(line, fixed(sky.moon.horizontal.apparentAltitudeRad * ERFA_DR2D, 1, a), 10);
  putFigure(line, sky.moonSeparationDeg ? fixed(*sky.moonSeparationDeg, 1, a) : "", 9);
  putFigure(line, fixed(sky.moon.illuminatedFraction, 2, a), 7);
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

void writePreciseCsvFields(Line& line, double jdTt, const std::optional<PreciseFigures>& row,
                           const SkyFigures* sky) {
  char a[kFixedTextSize];
  line << ",";
  line.addAscii(fixed(jdTt, 5, a));
  if (!row) {
    line << ",,,,,,,,";
    if (sky) writeSkyCsvFields(line, *sky);
    addConstellationCsv(line, 0.0, 0.0, false);
    line << "\r";
    return;
  }
  const precise::AstrometricPlace& p = row->place;
  line << ",";
  line.addAscii(fixed(p.raRad * ERFA_DR2D, 7, a)) << ",";
  line.addAscii(fixed(p.decRad * ERFA_DR2D, 7, a)) << ",";
  line.addAscii(fixed(p.deltaAu, 10, a)) << ",";
  line.addAscii(fixed(p.rAu, 10, a)) << ",";
  line.addAscii(fixed(row->elongationDeg, 5, a)) << ",";
  if (row->magnitude) line.addAscii(fixed(*row->magnitude, 2, a));
  line << ",";
  line.addAscii(fixed(row->motion.arcsecPerMinute, 5, a)) << ",";
  line.addAscii(fixed(row->motion.positionAngleDeg, 3, a));
  if (sky) writeSkyCsvFields(line, *sky);
  addConstellationCsv(line, p.raRad, p.decRad, true);
  line << "\r";
}

void writePreciseTextColumns(Line& line, const std::optional<PreciseFigures>& row, bool magnitudes) {
  if (!row) {
    line << "    OUT OF RANGE";
    return;
  }
  char a[kFixedTextSize];
  const precise::AstrometricPlace& p = row->place;
  line.blanks(3).addAscii(sexagesimalRa(p.raRad, a));
  line.blanks(3).addAscii(sexagesimalDec(p.decRad, a));
  putFigure(line, fixed(p.deltaAu, 9, a), 14);
  putFigure(line, fixed(p.rAu, 9, a), 14);
  putFigure(line, fixed(row->elongationDeg, 1, a), 10);
  if (magnitudes) putFigure(line, row->magnitude ? fixed(*row->magnitude, 1, a) : "", 7);
  putFigure(line, fixed(row->motion.arcsecPerMinute, 3, a), 16);
  putFigure(line, fixed(row->motion.positionAngleDeg, 1, a), 8);
}

// The rows of a precise table: each instant on the table's scale (TT, or UT
// with a site), the sky at it from one viewpoint for the whole table (sky/).
bool writePreciseRows(Channel& out, const CometRecord& comet, const EphemerisRange& range, bool csv,
                      bool seconds, bool magnitudes, const Site* site, const std::optional<VisibleRows>& visible,
                      const sky::MotionSettings& motion, std::vector<EphemerisRow>* kept, bool text,
                      TableNotes* notes) {
  precise::PreciseComet file = precise::preciseComet(comet);
  if (!magnitudes) file.absoluteMagnitude = file.slope = std::nullopt;
  const sky::CometBody body = sky::cometBody(file, motion);
  std::int64_t unreached = 0;  // rows the integration could not reach
  std::string firstUnreached;
  sky::Viewpoint view = site ? sky::siteViewpoint(*site) : sky::geocentricViewpoint();
  const TimeScale scale = tableTimeScale(TableEngine::Precise, site != nullptr);
  const RowDays rowDays = rowDaysOf(range);
  const std::int64_t rows = ephemerisRows(range);
  for (std::int64_t k = 0; k < rows; ++k) {
    const Instant instant = instantOfDays(dayOfRow(rowDays, k), scale);
    const sky::SkyFrame frame = sky::skyFrameAt(view, instant);
    const std::optional<sky::CometPlace> place = sky::cometAt(frame, body);
    if (!place && notes && !sky::noPlaceReason(body).empty() && unreached++ == 0) {
      Line date;
      addRowDate(date, instant, scale, false, false);
      firstUnreached = std::string(date.bytes, date.size) + (site ? " UT: " : " TT: ");
      firstUnreached += sky::noPlaceReason(body);
    }
    std::optional<PreciseFigures> row;
    if (place) {
      row = PreciseFigures{place->place, place->elongationDeg, place->m1,
                           precise::skyMotion(place->place, frame.observer)};
    }
    std::optional<SkyFigures> skyRow;
    if (frame.site) {
      skyRow = SkyFigures{std::nullopt, sky::sunAt(frame), sky::moonAt(frame, view.moon), std::nullopt};
      if (place) {
        skyRow->comet = place->horizontal;
        skyRow->moonSeparationDeg = sky::separationDeg(place->place.direction, skyRow->moon.directionIcrs);
      }
    }
    // --visible: the comet high enough in a dark enough sky, or no row.
    if (visible && skyRow &&
        !(skyRow->comet && skyRow->comet->apparentAltitudeRad * ERFA_DR2D >= visible->minAltitudeDeg &&
          skyRow->sun.geometricAltitudeRad * ERFA_DR2D <= visible->sunBelowDeg)) {
      continue;
    }
    if (kept) {
      kept->push_back(row ? EphemerisRow{instant, true, row->place.raRad, row->place.decRad, row->elongationDeg,
                                         row->magnitude}
                          : rowWithoutPlace(instant));
    }
    if (!text) continue;
    Line line;
    addRowDate(line, instant, scale, csv, seconds);
    if (csv) {
      if (site) line << "Z";
      writePreciseCsvFields(line, instant.tt.jd1 + instant.tt.jd2, row, skyRow ? &*skyRow : nullptr);
    } else {
      writePreciseTextColumns(line, row, magnitudes);
      if (skyRow && row) writeSkyTextColumns(line, *skyRow);
      if (row) addConstellationText(line, row->place.raRad, row->place.decRad);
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
  const Site* seenFrom = engine == TableEngine::Precise && settings.site ? &*settings.site : nullptr;
  // Seconds in CSV dates when the rows have them.
  const bool seconds = !wholeMinutes(range.from) || !wholeMinutes(range.step);

  if (!settings.text) {
    // The rows alone.
  } else if (csv && seenFrom) {
    printText(out, "date_ut,jd_tt,ra_deg,dec_deg,delta_au,r_au,elongation_deg,m1,motion_arcsec_per_min,"
                   "motion_pa_deg,alt_deg,az_deg,airmass,sun_alt_deg,moon_alt_deg,moon_sep_deg,moon_illum,"
                   "constellation\r\n");
  } else if (csv && engine == TableEngine::Precise) {
    printText(out, "date,jd_tt,ra_deg,dec_deg,delta_au,r_au,elongation_deg,m1,"
                   "motion_arcsec_per_min,motion_pa_deg,constellation\r\n");
  } else if (csv) {
    printText(out, "date,jd_tt,ra_deg,dec_deg,delta_au,r_au,elongation_deg,m1,constellation\r\n");
  } else {
    const TimeScale scale = tableTimeScale(engine, seenFrom != nullptr);
    const Instant first = ephemerisInstant(range, 0, scale);
    const std::string motion =
        engine == TableEngine::Precise
            ? motionHeaderLine(comet, settings.motion, first, ephemerisInstant(range, std::max<std::int64_t>(ephemerisRows(range) - 1, 0), scale))
            : std::string();
    writeHeader(out, comet, elementsFile, magnitudes, engine, motion, magnitude, seenFrom, first);
  }
  if (engine == TableEngine::Precise) {
    return writePreciseRows(out, comet, range, csv, seconds, magnitudes, seenFrom,
                            seenFrom ? settings.visible : std::nullopt, settings.motion, kept, settings.text,
                            notes) &&
           flushChannel(out);
  }

  const PreparedOrbit orbit = prepareOrbit(classicElements(comet), HyperbolaPolicy::Solve);

  const RowDays rowDays = rowDaysOf(range);
  const std::int64_t rows = ephemerisRows(range);
  for (std::int64_t k = 0; k < rows; ++k) {
    const Instant at = instantOfDays(dayOfRow(rowDays, k), TimeScale::tt);
    const CalendarDate date = calendarDateOf(daysOn(at, TimeScale::tt));
    const JulianDate julian = toJulianDate(date.year, date.month, date.day);
    const std::optional<DateGeometry> g = geometryAt(orbit, julian);
    std::optional<RowFigures> row;
    if (g) {
      row = RowFigures{g->place, elongation(g->sunFromEarthEquatorial1950, g->cometFromSunEquatorial1950),
                      std::nullopt};
      if (magnitudes) {
        const float m1 = totalMagnitude(*comet.absoluteMagnitude, *comet.slope,
                                        g->place.earthDistance, g->place.sunDistance);
        if (std::isfinite(m1)) row->magnitude = m1;
      }
    }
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

std::string siteCoordinatesText(const Site& site) { return siteCoordinates(site); }

std::string motionHeaderLine(const CometRecord& comet, const sky::MotionSettings& motion, const Instant& first,
                       const Instant& last) {
  const std::optional<TwoPartJd> epoch = precise::osculationEpochTt(comet);
  const std::string ignored = motion.nongrav ? " (--nongrav is not applied)" : "";
  switch (sky::motionUsed(motion, epoch)) {
    case sky::MotionUsed::twoBody:
      return "two-body motion";
    case sky::MotionUsed::twoBodyNoEpoch:
      return "two-body motion: the elements give no epoch to integrate from" + ignored;
    case sky::MotionUsed::twoBodyEpochBeyond:
      return "two-body motion: the elements' epoch " + comet.epoch +
             " lies outside the years 1000-3000 of the planets' positions" + ignored;
    case sky::MotionUsed::perturbed:
      break;
  }
  std::string line = "perturbed by the planets";
  if (const std::optional<sky::Nongravitational>& a = motion.nongrav) {
    line += " and by outgassing, A1 " + shortest(a->a1) + ", A2 " + shortest(a->a2) + ", A3 " + shortest(a->a3) +
            " AU/day\u00B2 times g(r) of Marsden, Sekanina and Yeomans (1973),";
  }
  line += " from the elements' epoch " + comet.epoch;
  const auto outside = [](const Instant& at) { return !perturbed::planetsKnownAt(at.tt); };
  if (outside(first) || outside(last)) line += "; rows before 1000 or after 3000 two-body";
  return line;
}

}  // namespace cometpos

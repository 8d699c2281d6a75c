// The columns a precise table may choose: each carries the figure of its
// routine in its unit and decimals, the default columns are the table's of
// old, a chosen set makes a narrow table, the geocentric apparent place and
// the figures of the astrometric place agree with ERFA and with the table's
// own distances, a site's dates are written in a local zone, and every
// column is documented.
#include <gtest/gtest.h>

#include <erfa.h>
#include <erfam.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "catalog/mpc_query.h"
#include "precise/file_elements.h"
#include "precise/sky_figures.h"
#include "sky/sky.h"
#include "table/ephemeris.h"
#include "tests/observer/site_at.h"
#include "tests/test_files.h"
#include "text/columns.h"

namespace cometpos {
namespace {

constexpr double kArcsec = ERFA_DAS2R;

CometRecord sampleComet(const char* name) {
  return findMpcComet(testing::readFile(COMETPOS_TEST_DATA "/CometEls_sample.txt"), name).comet;
}

// A table's CSV as records of named fields.
using Record = std::map<std::string, std::string>;

std::vector<Record> csvRecords(const std::string& text) {
  std::vector<Record> records;
  std::istringstream in(text);
  std::string line;
  std::vector<std::string> names;
  const auto fields = [](std::string record) {
    if (!record.empty() && record.back() == '\r') record.pop_back();
    std::vector<std::string> f;
    std::size_t begin = 0;
    for (std::size_t comma; (comma = record.find(',', begin)) != std::string::npos; begin = comma + 1) {
      f.push_back(record.substr(begin, comma - begin));
    }
    f.push_back(record.substr(begin));
    return f;
  };
  std::getline(in, line);
  names = fields(line);
  while (std::getline(in, line)) {
    const std::vector<std::string> f = fields(line);
    EXPECT_EQ(f.size(), names.size()) << line;
    Record record;
    for (std::size_t i = 0; i < f.size() && i < names.size(); ++i) record[names[i]] = f[i];
    records.push_back(record);
  }
  return records;
}

double number(const Record& record, const std::string& name) {
  const auto at = record.find(name);
  EXPECT_NE(at, record.end()) << name;
  return at == record.end() ? NAN : std::atof(at->second.c_str());
}

std::string table(const CometRecord& comet, const EphemerisRange& range, const TableSettings& settings) {
  Channel out;
  EXPECT_TRUE(writeEphemeris(out, comet, "CometEls.txt", range, settings));
  return out.pending;
}

TableSettings chosen(bool csv, const std::optional<Site>& site, const ColumnChoice& columns) {
  TableSettings settings = tableSettings(csv);
  settings.site = site;
  settings.columns = columns;
  return settings;
}

ColumnChoice columnsNamed(std::initializer_list<const char*> names) {
  ColumnChoice columns;
  for (const char* name : names) columns.push_back(*tableColumnNamed(name));
  return columns;
}

// Each column of --columns all carries its routine's figure for the row,
// to the last decimal the CSV writes (the table's viewpoint and the one
// here interpolate the Earth and the Moon alike, so the figures agree to
// far below it); the default columns are the default table's, field for
// field. The apparent place and the hour angle are ERFA's own chain from
// the row's astrometric place: eraAtci13 from the Earth's centre, eraAtco13
// at zero pressure from the site (UT1 taken for UTC, no polar motion), its
// right ascension less eo. They differ from the table's by the pole and eo
// of the table's cache (observer/site_state.h: 3 mas in the pole, 9 mas in
// eo) and, from the site, by where the diurnal aberration is applied: within
// 0.01" (observer/apparent_place.h), the hour angle within 0.5 ms of time
// times sec(dec), each besides the CSV's half unit.
TEST(TableColumns, EachCarriesItsRoutinesFigure) {
  constexpr double kApparentArcsec = 0.01;
  const CometRecord comet = sampleComet("12P");
  for (const std::optional<Site>& site : {std::optional<Site>(), std::optional<Site>(testing::siteAt(48.21, 16.37, 200.0))}) {
    SCOPED_TRACE(site ? "site" : "geocentric");
    const EphemerisRange range{TableDays(8854.0), TableDays(8856.0), 0.37,
                               site ? TimeScale::ut1 : TimeScale::tt};  // 2024 March 29 to 31
    const std::vector<Record> all = csvRecords(table(comet, range, chosen(true, site, tableColumns(site.has_value(), true))));
    TableSettings byDefault = tableSettings(true);
    byDefault.site = site;
    const std::vector<Record> usual = csvRecords(table(comet, range, byDefault));
    ASSERT_EQ(all.size(), 6u);
    ASSERT_EQ(usual.size(), all.size());
    const precise::PreciseComet file = precise::preciseComet(comet);
    const sky::CometBody body = sky::cometBody(file, MotionSettings{});  // the table's motion
    sky::Viewpoint view = site ? sky::siteViewpoint(*site) : sky::geocentricViewpoint();
    double worstApparent = 0.0, worstHourAngle = 0.0;
    for (std::size_t k = 0; k < all.size(); ++k) {
      const Record& row = all[k];
      SCOPED_TRACE(row.at(site ? "date_ut" : "date"));
      for (const auto& [name, value] : usual[k]) EXPECT_EQ(row.at(name), value) << name;
      const Instant at = ephemerisInstant(range, static_cast<std::int64_t>(k));
      const sky::SkyFrame frame = sky::skyFrameAt(view, at);
      const std::optional<sky::CometPlace> place = sky::cometAt(frame, body);
      ASSERT_TRUE(place);
      const precise::AstrometricPlace& p = place->place;
      // ERFA's apparent place of the astrometric direction.
      double ri, di, eo;
      if (site) {
        double aob, zob, hob;
        ASSERT_EQ(eraAtco13(p.raRad, p.decRad, 0.0, 0.0, 0.0, 0.0, at.ut1.jd1, at.ut1.jd2, 0.0,
                            site->longitudeEastRad, site->latitudeRad, site->heightM, 0.0, 0.0, 0.0, 0.0, 0.0,
                            0.55, &aob, &zob, &hob, &di, &ri, &eo),
                  0);
        const double hours = number(row, "hour_angle_h");
        const double erfaHours = eraAnpm(hob) * 12.0 / ERFA_DPI;
        EXPECT_NEAR(hours, erfaHours, 5e-7 + 0.5e-3 / 3600.0 / std::cos(di)) << "hour_angle_h";
        worstHourAngle = std::fmax(worstHourAngle, std::fabs(hours - erfaHours));
      } else {
        eraAtci13(p.raRad, p.decRad, 0.0, 0.0, 0.0, 0.0, at.tt.jd1, at.tt.jd2, &ri, &di, &eo);
      }
      const double apparent =
          eraSeps(number(row, "ra_app_deg") * ERFA_DD2R, number(row, "dec_app_deg") * ERFA_DD2R, eraAnp(ri - eo), di);
      EXPECT_LT(apparent, kApparentArcsec * kArcsec + 5e-8 * ERFA_DD2R * std::sqrt(2.0)) << "ra_app_deg, dec_app_deg";
      worstApparent = std::fmax(worstApparent, apparent);
      const precise::TailPositionAngles tails = precise::tailPositionAngles(p, frame.observer);
      const precise::GalacticPlace galactic = precise::galacticPlace(p);
      const precise::RangeRates rates = precise::rangeRates(p, frame.observer);
      struct Expected {
        const char* name;
        double value;
        double halfUnit;  // of the CSV's last decimal
      };
      const Expected expected[] = {
          {"phase_deg", precise::phaseAngleDeg(p), 5e-6},
          {"psang_deg", tails.antisolarDeg, 5e-4},
          {"psamv_deg", tails.antiVelocityDeg, 5e-4},
          {"glon_deg", galactic.longitudeDeg, 5e-8},
          {"glat_deg", galactic.latitudeDeg, 5e-8},
          {"rdot_km_s", rates.rdotKmPerS, 5e-7},
          {"deldot_km_s", rates.deldotKmPerS, 5e-7},
      };
      for (const Expected& e : expected) EXPECT_NEAR(number(row, e.name), e.value, e.halfUnit * 1.001) << e.name;
      EXPECT_EQ(row.count("hour_angle_h"), site ? 1u : 0u);
    }
    std::printf("apparent place against ERFA (%s): at most %.2f mas; hour angle %.2f ms\n",
                site ? "eraAtco13" : "eraAtci13", worstApparent / kArcsec * 1e3, worstHourAngle * 3.6e6);
  }
}

// The columns carry what they are said to: the geocentric apparent place
// within 0.05" of eraAtci13 with the equation of the origins, galactic
// coordinates within 0.05" of eraIcrs2g, the phase angle within 0.01° of
// the triangle of r, delta and the Earth's distance from the Sun, the
// anti-solar position angle within 0.05° of the great circle from the Sun
// through the comet, and rdot and deldot within 0.001 km/s of the change of
// the table's own r and delta from a minute before to a minute after; for
// 12P at five dates from 2023 October to 2024 October, through its
// perihelion and its closest approach.
TEST(TableColumns, FiguresAgreeWithErfaAndTheTablesOwnDistances) {
  const CometRecord comet = sampleComet("12P");
  const ColumnChoice columns = columnsNamed({"ra_deg", "dec_deg", "ra_app_deg", "dec_app_deg", "delta_au", "r_au",
                                            "rdot_km_s", "deldot_km_s", "phase_deg", "psang_deg", "glon_deg",
                                            "glat_deg"});
  double worstApparent = 0.0, worstRate = 0.0, worstPhase = 0.0, worstPa = 0.0;
  for (const double first : {8700.0, 8750.3, 8860.0, 8930.6, 9050.0}) {
    // Three rows a minute apart: the middle one is checked.
    const std::vector<Record> rows =
        csvRecords(table(comet, {TableDays(first), TableDays(first + 2.0 / 1440.0), 1.0 / 1440.0},
                         chosen(true, std::nullopt, columns)));
    ASSERT_EQ(rows.size(), 3u);
    const Record& row = rows[1];
    SCOPED_TRACE(row.at("date"));
    const double tt = number(row, "jd_tt");
    const double ra = number(row, "ra_deg") * ERFA_DD2R, dec = number(row, "dec_deg") * ERFA_DD2R;
    double ri, di, eo;
    eraAtci13(ra, dec, 0.0, 0.0, 0.0, 0.0, tt, 0.0, &ri, &di, &eo);
    const double apparent =
        eraSeps(number(row, "ra_app_deg") * ERFA_DD2R, number(row, "dec_app_deg") * ERFA_DD2R, eraAnp(ri - eo), di);
    EXPECT_LT(apparent, 0.05 * kArcsec);
    worstApparent = std::fmax(worstApparent, apparent);
    double l, b;
    eraIcrs2g(ra, dec, &l, &b);
    EXPECT_LT(eraSeps(number(row, "glon_deg") * ERFA_DD2R, number(row, "glat_deg") * ERFA_DD2R, l, b), 0.05 * kArcsec);
    // The Sun from the Earth's centre at the row (its light time is 8 minutes, its motion in them 0.01").
    double pvh[2][3], pvb[2][3];
    eraEpv00(tt, 0.0, pvh, pvb);
    const double r = number(row, "r_au"), delta = number(row, "delta_au"), earthSun = eraPm(pvh[0]);
    const double phase = std::acos((r * r + delta * delta - earthSun * earthSun) / (2.0 * r * delta)) * ERFA_DR2D;
    EXPECT_NEAR(number(row, "phase_deg"), phase, 0.01);
    worstPhase = std::fmax(worstPhase, std::fabs(number(row, "phase_deg") - phase));
    double sunRa, sunDec, toSun[3] = {-pvh[0][0], -pvh[0][1], -pvh[0][2]};
    eraC2s(toSun, &sunRa, &sunDec);
    const double antisolar = eraAnp(eraPas(ra, dec, sunRa, sunDec) + ERFA_DPI) * ERFA_DR2D;
    const double paError = std::fabs(std::remainder(number(row, "psang_deg") - antisolar, 360.0));
    EXPECT_LT(paError, 0.05);
    worstPa = std::fmax(worstPa, paError);
    constexpr double kKmPerAu = ERFA_DAU / 1000.0;
    for (const auto& [rate, distance] : {std::pair{"rdot_km_s", "r_au"}, std::pair{"deldot_km_s", "delta_au"}}) {
      const double difference = (number(rows[2], distance) - number(rows[0], distance)) * kKmPerAu / 120.0;
      EXPECT_NEAR(number(row, rate), difference, 0.001) << rate;
      worstRate = std::fmax(worstRate, std::fabs(number(row, rate) - difference));
    }
  }
  RecordProperty("worst_apparent_mas", std::to_string(worstApparent / kArcsec * 1000.0));
  RecordProperty("worst_rate_km_s", std::to_string(worstRate));
  RecordProperty("worst_phase_deg", std::to_string(worstPhase));
  RecordProperty("worst_psang_deg", std::to_string(worstPa));
}

// The text's lines from the headings on (the lines above are the header's
// prose).
std::vector<std::string> headingsAndRows(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  bool rows = false;
  for (std::string line; std::getline(in, line);) {
    rows = rows || line.rfind("date (", 0) == 0 || line.rfind("local date", 0) == 0;
    if (rows) lines.push_back(line);
  }
  return lines;
}

// A chosen set is a table of its own width, its columns in the order
// chosen, each figure written as the default table writes it; the header
// says what the chosen columns are.
TEST(TableColumns, AChosenSetIsANarrowTable) {
  const CometRecord comet = sampleComet("12P");
  const EphemerisRange range{TableDays(8820.0), TableDays(8850.0), 3.0};
  const std::string narrow = table(comet, range, chosen(false, std::nullopt, columnsNamed({"phase_deg", "dec_deg"})));
  const std::vector<std::string> lines = headingsAndRows(narrow);
  ASSERT_EQ(lines.size(), 12u) << narrow;
  EXPECT_EQ(lines[0], "date (TT)  time  phase (\u00B0)   Dec (\u00B0 ' \")");
  for (const std::string& line : lines) EXPECT_LT(columnsOf(line), 60) << line;
  EXPECT_NE(narrow.find("\nphase: the Sun-comet-observer angle, geometric\n"), std::string::npos) << narrow;
  // The Dec column as the default table has it.
  const std::vector<std::string> usual = headingsAndRows(table(comet, range, tableSettings(false)));
  ASSERT_EQ(usual.size(), lines.size());
  for (std::size_t i = 1; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].substr(lines[i].size() - 14), usual[i].substr(30, 14)) << usual[i];
  }
  // m1 chosen for a comet without H and n: its column, without figures.
  CometRecord dark = comet;
  dark.absoluteMagnitude.reset();
  const std::vector<std::string> m1 = headingsAndRows(table(dark, range, chosen(false, std::nullopt, columnsNamed({"m1"}))));
  EXPECT_EQ(m1.at(0), "date (TT)  time      m1");
  EXPECT_EQ(m1.at(1), "2024-02-24 00:00      -");
}

// A local zone for the tests: two hours east of UT ("CEST") before 2024
// October 27, 1h UT, one hour ("CET") from then on; nothing before 1900.
std::optional<ZoneOffset> testZone(std::int64_t unixSeconds) {
  constexpr std::int64_t kChange = 1729990800;  // 2024-10-27T01:00Z
  if (unixSeconds < -2208988800) return std::nullopt;
  return unixSeconds < kChange ? ZoneOffset{7200, "CEST"} : ZoneOffset{3600, "CET"};
}

// With a local zone the CSV keeps date_ut and adds date_local with its
// offset from UT; the text writes the local date with the zone's
// abbreviation, the rows aligned across the change of offset; a row the
// zone cannot place is written in UT.
TEST(TableColumns, LocalDatesOfASite) {
  const CometRecord comet = sampleComet("12P");
  TableSettings settings = chosen(true, testing::siteAt(48.21, 16.37, 200.0), columnsNamed({"alt_deg"}));
  settings.localZone = testZone;
  const EphemerisRange range{TableDays(9066.0 - 1.0 / 24.0), TableDays(9066.0 + 1.5 / 24.0), 0.5 / 24.0,
                             TimeScale::ut1};  // 2024-10-26T23:00Z, half-hourly
  const std::string csv = table(comet, range, settings);
  EXPECT_EQ(csv.substr(0, csv.find('\n') + 1), "date_ut,date_local,jd_tt,alt_deg\r\n");
  const std::vector<Record> rows = csvRecords(csv);
  ASSERT_EQ(rows.size(), 6u);
  const char* const expected[][2] = {
      {"2024-10-26T23:00Z", "2024-10-27T01:00+02:00"}, {"2024-10-26T23:30Z", "2024-10-27T01:30+02:00"},
      {"2024-10-27T00:00Z", "2024-10-27T02:00+02:00"}, {"2024-10-27T00:30Z", "2024-10-27T02:30+02:00"},
      {"2024-10-27T01:00Z", "2024-10-27T02:00+01:00"}, {"2024-10-27T01:30Z", "2024-10-27T02:30+01:00"},
  };
  for (std::size_t k = 0; k < rows.size(); ++k) {
    EXPECT_EQ(rows[k].at("date_ut"), expected[k][0]);
    EXPECT_EQ(rows[k].at("date_local"), expected[k][1]);
  }
  // Seconds when the rows have them, in the local date too.
  const std::vector<Record> seconds = csvRecords(
      table(comet, {TableDays(9066.0 + 30.0 / 86400.0), TableDays(9066.0 + 30.0 / 86400.0), 1.0, TimeScale::ut1},
            settings));
  EXPECT_EQ(seconds.at(0).at("date_local"), "2024-10-27T02:00:30+02:00");
  settings.csv = false;
  const std::vector<std::string> text = headingsAndRows(table(comet, range, settings));
  ASSERT_EQ(text.size(), 7u);
  EXPECT_EQ(text[0], "local date  time       alt (\u00B0)");
  EXPECT_EQ(text[1].substr(0, 22), "2024-10-27 01:00 CEST ");
  EXPECT_EQ(text[5].substr(0, 22), "2024-10-27 02:00 CET  ");
  for (const std::string& line : text) EXPECT_EQ(columnsOf(line), columnsOf(text[0])) << line;
  // Before 1900 the zone says nothing: the dates stay UT.
  const std::string early = table(comet, {TableDays(-36600.0), TableDays(-36600.0), 1.0, TimeScale::ut1}, settings);
  EXPECT_NE(early.find("\n1899-10-17 00:00 UT  "), std::string::npos) << early;
  settings.csv = true;
  EXPECT_NE(table(comet, {TableDays(-36600.0), TableDays(-36600.0), 1.0, TimeScale::ut1}, settings)
                .find("\n1899-10-17T00:00Z,,"),
            std::string::npos);
}

// Every column's name is in doc/tables.md's and the manual page's lists (the
// examples are checked as a whole by readme_examples_test).
TEST(TableColumns, EveryColumnIsDocumented) {
  const std::string readme = testing::readFile(COMETPOS_TEST_DATA "/../../doc/tables.md");
  const std::string manual = testing::readFile(COMETPOS_TEST_DATA "/../../doc/cometpos.1");
  for (const TableColumn& column : kTableColumns) {
    const std::string name(column.name);
    EXPECT_NE(readme.find("`" + name + "`"), std::string::npos) << name;
    EXPECT_NE(manual.find(name), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace cometpos

// The table of dates: its rows are the dialogue's reports, its dates the
// ones asked for, its geometry and magnitude what their formulas give.
#include <gtest/gtest.h>

#include <erfa.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "calendar/civil_date.h"
#include "catalog/mpc_query.h"
#include "classic/place/elongation_magnitude.h"
#include "classic/position/prepared_orbit.h"
#include "classic/position/record_elements.h"
#include "precise/file_elements.h"
#include "table/ephemeris.h"
#include "tests/dialogue.h"
#include "tests/orbit_fields.h"
#include "tests/precise/place_reference.h"
#include "tests/readme_examples.h"
#include "tests/transcript_checks.h"

namespace cometpos {
namespace {

const std::string kSampleFile = COMETPOS_TEST_DATA "/CometEls_sample.txt";

CometRecord sampleComet(const char* name) {
  return findMpcComet(testing::readFile(kSampleFile), name).comet;
}

std::string table(const CometRecord& comet, const char* from, const char* to, double step, bool csv,
                  TableEngine engine = TableEngine::Classic, bool perturbed = true) {
  Channel out;
  TableSettings settings = tableSettings(csv, engine);
  settings.motion.perturbed = perturbed;
  const EphemerisRange range{TableDays(*parseIsoDate(from)), TableDays(*parseIsoDate(to)), step};
  EXPECT_TRUE(writeEphemeris(out, comet, "CometEls.txt", range, settings));
  return out.pending;
}

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> result;
  for (std::string w; in >> w;) result.push_back(w);
  return result;
}

// The rows of a table give, text for text, the figures the dialogue reports
// for the same comet and the same dates typed as year, month and day.
TEST(Ephemeris, RowsAreTheDialoguesReports) {
  for (const char* name : {"12P", "2I", "C/2020 F3"}) {
    SCOPED_TRACE(name);
    const CometRecord comet = sampleComet(name);
    const double from = *parseIsoDate("2020-03-01T06:30"), step = 97.3;
    std::vector<std::string> lines = testing::linesOf(table(comet, "2020-03-01T06:30", "2024-06-01", step, false));
    lines.erase(lines.begin(), lines.begin() + 5);  // the header, its law of m1 the last line
    lines.pop_back();                               // after the last line end
    ASSERT_EQ(lines.size(), 16u);  // 1553 days of 97.3

    RunSettings settings;
    settings.comet = comet;
    settings.hyperbolas = HyperbolaPolicy::Solve;
    std::string typed;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      const CalendarDate date = calendarDateOf(from + static_cast<double>(k) * step);
      char text[64];
      std::snprintf(text, sizeof text, "%.9g\n%.9g\n%.9g\nY\n", static_cast<double>(date.year),
                    static_cast<double>(date.month), static_cast<double>(date.day));
      typed += text;
    }
    const testing::Transcript run = testing::runScript(typed, settings);
    std::size_t at = 0;
    for (const std::string& line : lines) {
      SCOPED_TRACE(line);
      const std::vector<std::string> row = words(line);
      at = run.console.find("DAY           ", at) + 14;
      const std::string report = run.console.substr(at, run.console.find("ANOTHER", at) - at);
      if (report.rfind("OUT OF RANGE", 0) == 0) {
        EXPECT_EQ(row.size(), 4u);
        EXPECT_EQ(row[2] + " " + row[3], "OUT OF");
        continue;
      }
      const std::vector<std::string> r = words(report);
      // RIGHT ASCENSION h HRS m MINS DECLINATION sd DEG am MINS ... DISTANCE: d ... DISTANCE: r
      ASSERT_GE(row.size(), 9u);
      EXPECT_EQ(row[2], r[2]);                                           // hours
      // minutes, always with their tenth in the table
      EXPECT_EQ(row[3], r[4].find('.') == std::string::npos ? r[4] + ".0" : r[4]);
      EXPECT_EQ(row[4], r[7] + "\u00B0");                                // sign and degrees
      EXPECT_EQ(row[5], r[9] + "'");                                     // arc-minutes
      EXPECT_EQ(row[6], r[15]);                                          // from the Earth, AU
      EXPECT_EQ(row[7], r[20]);                                          // from the Sun, AU
    }
  }
}

// The example of README.md or doc/*.md after "$ " and the command (tests/readme_examples.h).
std::string readmeExample(const std::string& command) {
  std::string shown = "not in README: " + command;
  for (const auto& path : testing::exampleDocuments(COMETPOS_TEST_DATA "/../..")) {
    shown = testing::readmeExample(testing::readFile(path), command);
    if (shown.rfind("not in README: ", 0) != 0) break;
  }
  return shown;
}

// The text table's layout and header, and the CSV, byte for byte as the
// committed transcripts and README's examples show them: the precise table
// by default (perturbed), two-body with --two-body, the classic one with
// --classic.
TEST(Ephemeris, TranscriptsAndReadmeExamples) {
  const CometRecord comet = sampleComet("12P");
  const std::string file = "tests/data/CometEls_sample.txt";
  struct Case {
    TableEngine engine;
    bool perturbed;
    const char* transcript;  // tests/data/table_12P<transcript>.txt and .csv
    const char* option;
  };
  for (const Case& c : {Case{TableEngine::Precise, true, "_perturbed", ""},
                        Case{TableEngine::Precise, false, "_precise", " --two-body"},
                        Case{TableEngine::Classic, true, "", " --classic"}}) {
    SCOPED_TRACE(c.option);
    TableSettings textSettings = tableSettings(false, c.engine), csvSettings = tableSettings(true, c.engine);
    textSettings.motion.perturbed = csvSettings.motion.perturbed = c.perturbed;
    Channel text, csv;
    ASSERT_TRUE(writeEphemeris(text, comet, file, {TableDays(*parseIsoDate("2024-04-01")),
                                                   TableDays(*parseIsoDate("2024-04-30")), 5},
                               textSettings));
    ASSERT_TRUE(writeEphemeris(csv, comet, file, {TableDays(*parseIsoDate("2024-04-21")),
                                                 TableDays(*parseIsoDate("2024-04-22")), 0.25},
                               csvSettings));
    const std::string data = COMETPOS_TEST_DATA "/table_12P" + std::string(c.transcript);
    EXPECT_EQ(text.pending, testing::readFile(data + ".txt"));
    EXPECT_EQ(csv.pending, testing::readFile(data + ".csv"));
    const std::string command = "cometpos --comet 12P --elements " + file;
    EXPECT_EQ(readmeExample(command + " --from 2024-04-01 --to 2024-04-30 --step 5" + c.option), text.pending);
    std::string unix = csv.pending;
    std::erase(unix, '\r');
    EXPECT_EQ(readmeExample(command + " --from 2024-04-21 --to 2024-04-22 --step 0.25 --csv" + c.option), unix);
  }
}

// The precise text table's header says how the comet moves and from which
// epoch; the classic one and the CSV have no such line.
TEST(Ephemeris, TheHeaderSaysTheMotion) {
  const CometRecord pons = sampleComet("12P");  // epoch 20240907
  CometRecord noEpoch = pons, oldEpoch = pons, lastDay = pons, early = pons, late = pons;
  noEpoch.epoch.clear();
  oldEpoch.epoch = "09000101";
  lastDay.epoch = "30001231";  // in the year 3000, but past the planets' last day
  early.epoch = "10000115";  // epochs near the planets' first and last years, for short integrations
  late.epoch = "29991201";
  const Outgassing outgassing{1.5e-8, -2e-9, 0.0};
  const std::string perturbed = "perturbed by the planets from the elements' epoch 20240907";
  const struct {
    const CometRecord* comet;
    bool perturbed;
    std::optional<Outgassing> nongrav;
    const char *from, *to;
    std::string line;
  } cases[] = {
      {&pons, true, std::nullopt, "2024-04-01", "2024-04-02", perturbed},
      {&pons, false, std::nullopt, "2024-04-01", "2024-04-02", "two-body motion"},
      {&noEpoch, true, std::nullopt, "2024-04-01", "2024-04-02",
       "two-body motion: the elements give no epoch to integrate from"},
      {&noEpoch, true, outgassing, "2024-04-01", "2024-04-02",
       "two-body motion: the elements give no epoch to integrate from (--nongrav is not applied)"},
      {&oldEpoch, true, std::nullopt, "2024-04-01", "2024-04-02",
       "two-body motion: the elements' epoch 09000101 lies outside the planets' positions, 1000 January 1 to 3000 "
       "January 1"},
      {&lastDay, true, std::nullopt, "2024-04-01", "2024-04-02",
       "two-body motion: the elements' epoch 30001231 lies outside the planets' positions, 1000 January 1 to 3000 "
       "January 1"},
      {&pons, true, outgassing, "2024-04-01", "2024-04-02",
       "perturbed by the planets and by outgassing, A1 1.5e-08, A2 -2e-09, A3 0 AU/day\u00B2 times g(r) of Marsden,"
       " Sekanina and Yeomans (1973), from the elements' epoch 20240907"},
      {&late, true, std::nullopt, "2999-12-01", "3000-01-31",
       "perturbed by the planets from the elements' epoch 29991201; rows before 1000 or after 3000 two-body"},
      {&early, true, std::nullopt, "0999-12-31", "1000-01-02",
       "perturbed by the planets from the elements' epoch 10000115; rows before 1000 or after 3000 two-body"},
      {&early, true, std::nullopt, "1000-01-01", "1000-01-02", "perturbed by the planets from the elements' epoch 10000115"},
      {&late, true, std::nullopt, "2999-12-30", "2999-12-31T12:00",
       "perturbed by the planets from the elements' epoch 29991201"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    TableSettings settings = tableSettings(false);
    settings.motion = {c.perturbed, c.nongrav};
    Channel out;
    const double from = *parseIsoDate(c.from), to = *parseIsoDate(c.to);
    ASSERT_TRUE(writeEphemeris(out, *c.comet, "f", {TableDays(from), TableDays(to), to - from}, settings));
    const std::vector<std::string> lines = testing::linesOf(out.pending);
    EXPECT_EQ(lines[2], c.line);
    // The header (with a line on the gap when a row lies more than a year from the epoch), two rows, after the last line end.
    const std::string& e = c.comet->epoch;
    const std::optional<double> epoch =
        e.empty() ? std::nullopt : parseIsoDate(e.substr(0, 4) + "-" + e.substr(4, 2) + "-" + e.substr(6, 2));
    const bool far = epoch && std::max(std::fabs(from - *epoch), std::fabs(to - *epoch)) > 365.25;
    const bool law = c.comet->absoluteMagnitude && c.comet->slope;  // the line of m1's law
    EXPECT_EQ(lines.size(), 5u + (far ? 1u : 0u) + (law ? 1u : 0u) + 2u + 1u);
    EXPECT_EQ(lines[3].rfind("dates up to ", 0) == 0, far) << lines[3];
  }
  for (const bool csv : {false, true}) {
    const std::string classic = table(pons, "2024-04-01", "2024-04-01", 1, csv, TableEngine::Classic);
    EXPECT_EQ(classic.find("motion"), std::string::npos);
  }
  EXPECT_EQ(table(pons, "2024-04-01", "2024-04-01", 1, true, TableEngine::Precise).find("perturbed"),
            std::string::npos);
}

// --ut and --tt: a geocentric table in UT and a site's in TT. Each row's
// jd_tt is its date on the chosen scale, the other from TT - UTC of ERFA's
// leap seconds (eraDat + 32.184 s; UT1 - UTC, under 0.9 s, within the
// tolerance); the header and the headings say the scale.
TEST(Ephemeris, TheTimeScaleChosen) {
  const CometRecord comet = sampleComet("12P");
  const double from = *parseIsoDate("2024-04-01");
  double leapSeconds = 0.0;
  ASSERT_EQ(eraDat(2024, 4, 1, 0.0, &leapSeconds), 0);
  const double ttLessUtcDays = (leapSeconds + 32.184) / 86400.0;
  struct Case {
    std::optional<TimeScale> scale;
    bool site;
    double jdTtOfFirstRow;
    const char *scaleWords, *heading, *csvDate;
  };
  const Case cases[] = {
      {TimeScale::ut1, false, kDayZeroJd + from + ttLessUtcDays, "; dates and times UT; TT = UT + \u0394T, \u0394T = ",
       "date (UT)  time ", "date_ut,"},
      {TimeScale::tt, true, kDayZeroJd + from, "\ndates and times TT; TT = UT + \u0394T, \u0394T = ", "date (TT)  time ",
       "date,"},
      {std::nullopt, true, kDayZeroJd + from + ttLessUtcDays, "\ndates and times UT; TT = UT + ", "date (UT)  time ",
       "date_ut,"},
      {std::nullopt, false, kDayZeroJd + from, "); dates and times TT\n", "date (TT)  time ", "date,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.heading) + (c.site ? " with a site" : ""));
    TableSettings settings = tableSettings(false);
    if (c.site) settings.site = Site{0.9, 0.3, 200.0, "", ""};
    const EphemerisRange range{TableDays(from), TableDays(from + 1.0), 1.0,
                               tableTimeScale(TableEngine::Precise, c.site, c.scale)};
    Channel text, csv;
    ASSERT_TRUE(writeEphemeris(text, comet, "f", range, settings));
    settings.csv = true;
    ASSERT_TRUE(writeEphemeris(csv, comet, "f", range, settings));
    EXPECT_NE(text.pending.find(c.scaleWords), std::string::npos) << text.pending;
    EXPECT_NE(text.pending.find("\n" + std::string(c.heading)), std::string::npos) << text.pending;
    EXPECT_NE(text.pending.find("\n2024-04-01 00:00 "), std::string::npos) << text.pending;
    const std::vector<std::string> records = testing::linesOf(csv.pending);
    ASSERT_GE(records.size(), 2u);
    EXPECT_EQ(records[0].rfind(c.csvDate, 0), 0u) << records[0];
    const bool ut = c.scale ? *c.scale == TimeScale::ut1 : c.site;
    EXPECT_EQ(records[1].rfind(ut ? "2024-04-01T00:00Z," : "2024-04-01T00:00,", 0), 0u) << records[1];
    const std::size_t jd = records[1].find(',') + 1;
    EXPECT_NEAR(std::stod(records[1].substr(jd)), c.jdTtOfFirstRow, 1.5 / 86400.0) << records[1];
  }
}

// A comet on its way into the Sun: rows up to the plunge, then rows without a
// place (OUT OF RANGE, empty CSV fields), counted with the reason in the
// notes; two-body motion passes through and has no notes.
TEST(Ephemeris, RowsTheIntegrationCannotReach) {
  CometRecord diver = sampleComet("12P");
  diver.orbit = testing::orbitFields(2024, 9, 27.0, 0.002, 0.9999, 10.0, 20.0, 30.0);
  diver.name = "diver";
  const EphemerisRange range{TableDays(*parseIsoDate("2024-09-07")), TableDays(*parseIsoDate("2024-10-27")),
                             10};  // 6 rows
  for (const bool csv : {false, true}) {
    SCOPED_TRACE(csv ? "CSV" : "text");
    TableSettings settings = tableSettings(csv);
    Channel out;
    TableNotes notes;
    ASSERT_TRUE(writeEphemeris(out, diver, "f", range, settings, nullptr, &notes));
    const std::vector<std::string> lines = testing::linesOf(out.pending);
    const std::size_t header = csv ? 1 : 6;  // the text's with the law of m1
    ASSERT_EQ(lines.size(), header + 6 + 1);
    for (std::size_t k = 0; k < 6; ++k) {
      const std::string& row = lines[header + k];
      const bool none = csv ? row.find(",,,") != std::string::npos : row.find("OUT OF RANGE") != std::string::npos;
      EXPECT_EQ(none, k >= 2) << row;  // 2024-09-27 is past the plunge
    }
    EXPECT_EQ(notes.noPlace, "4 rows have no place, from 2024-09-27 00:00 TT: the path passes inside the Sun");
    settings.motion.perturbed = false;
    Channel twoBody;
    ASSERT_TRUE(writeEphemeris(twoBody, diver, "f", range, settings, nullptr, &notes));
    EXPECT_EQ(twoBody.pending.find("OUT OF RANGE"), std::string::npos);
    EXPECT_EQ(notes.noPlace, "");
  }
}

// Every figure of a row is the geometry's of its date: CSV to its decimals,
// the text table's m1 to its tenth.
TEST(Ephemeris, FiguresAreTheGeometrys) {
  for (const char* name : {"12P", "C/2023 A3", "2I"}) {
    SCOPED_TRACE(name);
    const CometRecord comet = sampleComet(name);
    const ClassicOrbit orbit = prepareClassicOrbit(classicElements(comet), HyperbolaPolicy::Solve);
    const double from = *parseIsoDate("2023-06-01"), step = 37.25;
    const std::vector<std::string> csv = testing::linesOf(table(comet, "2023-06-01", "2025-06-01", step, true));
    const std::vector<std::string> text = testing::linesOf(table(comet, "2023-06-01", "2025-06-01", step, false));
    ASSERT_EQ(csv.size() + 4, text.size());  // the text's header: four lines and the law of m1 more
    for (std::size_t k = 1; k + 1 < csv.size(); ++k) {
      SCOPED_TRACE(csv[k]);
      const CalendarDate date = calendarDateOf(from + static_cast<double>(k - 1) * step);
      const std::optional<DateGeometry> g = geometryAt(orbit, toJulianDate(date.year, date.month, date.day));
      ASSERT_TRUE(g);
      double jd, ra, dec, delta, r, elong, m1;
      ASSERT_EQ(std::sscanf(csv[k].c_str(), "%*16c,%lf,%lf,%lf,%lf,%lf,%lf,%lf", &jd, &ra, &dec, &delta,
                            &r, &elong, &m1), 7);
      EXPECT_NEAR(ra, static_cast<double>(g->place.rightAscension) * 15.0, 5.1e-6);
      EXPECT_NEAR(dec, static_cast<double>(g->place.declination), 5.1e-6);
      EXPECT_NEAR(delta, static_cast<double>(g->place.earthDistance), 5e-7 * delta);
      EXPECT_NEAR(r, static_cast<double>(g->place.sunDistance), 5e-7 * r);
      const float elongationDeg = elongation(g->sunFromEarthEquatorial1950, g->cometFromSunEquatorial1950);
      EXPECT_NEAR(elong, static_cast<double>(elongationDeg), 5.1e-6);
      const float magnitude = classicTotalMagnitude(*comet.absoluteMagnitude, *comet.slope,
                                                    g->place.earthDistance, g->place.sunDistance);
      EXPECT_NEAR(m1, static_cast<double>(magnitude), 0.0051);
      const std::vector<std::string> row = words(text[k + 4]);
      EXPECT_NEAR(std::stod(row[row.size() - 2]), static_cast<double>(magnitude), 0.051);  // before the constellation
    }
  }
}

// The dates of the rows: from, from + step, ... and to itself when a step
// ends on it; minutes as typed, days running on across months and years.
TEST(Ephemeris, DatesOfTheRows) {
  const CometRecord comet = sampleComet("12P");
  std::vector<std::string> lines =
      testing::linesOf(table(comet, "2023-12-31T22:00", "2024-01-01T02:00", 1.0 / 24, true));
  const char* const expected[] = {"2023-12-31T22:00,2460310.41667", "2023-12-31T23:00,2460310.45833",
                                  "2024-01-01T00:00,2460310.50000", "2024-01-01T01:00,2460310.54167",
                                  "2024-01-01T02:00,2460310.58333"};
  ASSERT_EQ(lines.size(), 7u);
  for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(lines[k + 1].substr(0, 30), expected[k]);
  EXPECT_EQ(ephemerisRows({TableDays(0.0), TableDays(1.0), 0.25}), 5);
  EXPECT_EQ(ephemerisRows({TableDays(0.0), TableDays(0.99), 0.25}), 4);
  EXPECT_EQ(ephemerisRows({TableDays(0.0), TableDays(1.0), 1.0 / 3}), 4);  // 1/3 three times reaches 1
  EXPECT_EQ(ephemerisRows({TableDays(5.0), TableDays(5.0), 1.0}), 1);
  EXPECT_EQ(ephemerisRows({TableDays(0.0), TableDays(1e9), 1e-3}), kMaxEphemerisRows + 1);
}

// Rows from the start and their index in whole seconds: an hourly leap year
// has 8,784 rows, the last at 23:00, ten minutes over a day 145; to counts
// within a millisecond of a row, not beyond; the CSV shows seconds when the
// rows have them.
TEST(Ephemeris, StepsInWholeSeconds) {
  const double hour = 3600.0 / 86400, tenMinutes = 600.0 / 86400, ms = 1e-3 / 86400;
  const double year = *parseIsoDate("2024-01-01"), last = *parseIsoDate("2024-12-31T23:00");
  const EphemerisRange hourly{TableDays(year), TableDays(last), hour};
  ASSERT_EQ(ephemerisRows(hourly), 8784);
  char text[32];
  const auto days = [](const EphemerisRange& range, std::int64_t row) {
    return daysOn(ephemerisInstant(range, row), TimeScale::tt);
  };
  EXPECT_EQ(std::string(text, formatIsoSecond(days(hourly, 8783), 'T', text)), "2024-12-31T23:00:00");
  // Exactly the hour: not a sum of 8,783 roundings.
  EXPECT_EQ(days(hourly, 8783), last);
  EXPECT_EQ(ephemerisRows({TableDays(year), TableDays(year + 1), tenMinutes}), 145);
  EXPECT_EQ(ephemerisRows({TableDays(year), TableDays(year + 1 - 0.9 * ms), tenMinutes}), 145);
  EXPECT_EQ(ephemerisRows({TableDays(year), TableDays(year + 1 - 1.1 * ms), tenMinutes}), 144);
  EXPECT_EQ(ephemerisRows({TableDays(year), TableDays(year + 1 + 0.5 * ms), tenMinutes}), 145);
  EXPECT_EQ(ephemerisRows({TableDays(0.0), TableDays(1e-9), 1e-10}), 11);  // a step below a millisecond keeps its rows
  // A step of no whole second is from + index x step.
  EXPECT_EQ(days({TableDays(year), TableDays(last), 0.3 / 86400}, 7), year + 7 * (0.3 / 86400));
  // Either scale gives its count back exactly, the other ΔT away.
  const Instant ut = ephemerisInstant({TableDays(year), TableDays(last), hour, TimeScale::ut1}, 8783);
  EXPECT_EQ(daysOn(ut, TimeScale::ut1), last);
  EXPECT_NEAR((daysOn(ut, TimeScale::tt) - last) * 86400, 69.2, 0.5);

  const CometRecord comet = sampleComet("12P");
  const std::vector<std::string> minutes =
      testing::linesOf(table(comet, "2024-04-01T23:59", "2024-04-02", 1.0 / 1440, true));
  ASSERT_EQ(minutes.size(), 4u);
  EXPECT_EQ(minutes[2].substr(0, 17), "2024-04-02T00:00,");
  Channel out;
  const EphemerisRange quarterMinutes{TableDays(year + 30.0 / 86400), TableDays(year + 1.0 / 1440), 15.0 / 86400};
  ASSERT_TRUE(writeEphemeris(out, comet, "f", quarterMinutes, tableSettings(true)));
  const std::vector<std::string> seconds = testing::linesOf(out.pending);
  ASSERT_EQ(seconds.size(), 5u);
  EXPECT_EQ(seconds[1].substr(0, 20), "2024-01-01T00:00:30,");
  EXPECT_EQ(seconds[3].substr(0, 20), "2024-01-01T00:01:00,");
}

// --magnitude's H and n take the place of the file's, and the header says so.
TEST(Ephemeris, GivenMagnitudeParameters) {
  std::string noMagnitude = testing::readFile(kSampleFile);
  noMagnitude.replace(noMagnitude.find("0012P") + 91, 9, 9, ' ');
  const CometRecord plain = findMpcComet(noMagnitude, "12P").comet;
  const CometRecord comet = sampleComet("12P");
  const EphemerisRange range{TableDays(*parseIsoDate("2024-04-21")), TableDays(*parseIsoDate("2024-04-21")), 1};
  Channel file, given, bare;
  TableSettings csv = tableSettings(true, TableEngine::Classic);
  ASSERT_TRUE(writeEphemeris(file, comet, "f", range, csv));
  csv.magnitude = MagnitudeParameters{5.0f, 6.0f};
  ASSERT_TRUE(writeEphemeris(given, plain, "f", range, csv));
  EXPECT_EQ(given.pending, file.pending);
  TableSettings text = tableSettings(false, TableEngine::Classic);
  text.magnitude = MagnitudeParameters{7.5f, 4.0f};
  ASSERT_TRUE(writeEphemeris(bare, plain, "f", range, text));
  const std::vector<std::string> lines = testing::linesOf(bare.pending);
  EXPECT_EQ(lines[3], "m1 from H 7.5, n 4 as given (--magnitude), not the file's");
  const float m1 = classicTotalMagnitude(7.5f, 4.0f, 1.605307f, 0.7807916f);
  char expected[16];
  std::snprintf(expected, sizeof expected, "%.1f", static_cast<double>(m1));
  const std::vector<std::string> columns = words(lines[5]);
  EXPECT_EQ(columns[columns.size() - 2], expected);  // before the constellation
}

// CSV: one header row and nine fields a record (eleven with the sky
// motion), CR LF line ends; a date
// without a position keeps its date and Julian date; no H, no m1. Both engines.
TEST(Ephemeris, CsvRecords) {
  for (TableEngine engine : {TableEngine::Classic, TableEngine::Precise}) {
    SCOPED_TRACE(engine == TableEngine::Classic ? "classic" : "precise");
    const std::string csv = table(sampleComet("1I"), "2017-09-01", "2030-01-01", 1000, true, engine);
    const std::vector<std::string> lines = testing::linesOf(csv);
    // The precise table has the sky motion after m1; every table ends with
    // the constellation.
    const bool motion = engine == TableEngine::Precise;
    EXPECT_EQ(lines[0], motion ? "date,jd_tt,ra_deg,dec_deg,delta_au,r_au,elongation_deg,m1,"
                                 "motion_arcsec_per_min,motion_pa_deg,constellation\r"
                               : "date,jd_tt,ra_deg,dec_deg,delta_au,r_au,elongation_deg,m1,constellation\r");
    const long fields = motion ? 11 : 9;
    for (std::size_t k = 1; k + 1 < lines.size(); ++k) {
      EXPECT_EQ(std::count(lines[k].begin(), lines[k].end(), ','), fields - 1) << lines[k];
      EXPECT_EQ(lines[k].back(), '\r');
      EXPECT_EQ(lines[k].substr(lines[k].size() - 5, 1), ",") << lines[k];  // a three-letter constellation
    }
    std::string noMagnitude = testing::readFile(kSampleFile);
    const std::size_t line = noMagnitude.find("0012P");
    noMagnitude.replace(line + 91, 9, 9, ' ');
    const CometRecord plain = findMpcComet(noMagnitude, "12P").comet;
    ASSERT_FALSE(plain.absoluteMagnitude);
    const std::vector<std::string> rows = testing::linesOf(table(plain, "2024-04-01", "2024-04-01", 1, true, engine));
    // m1 (the eighth field) is empty.
    std::size_t at = 0;
    for (int comma = 0; comma < 7; ++comma) at = rows[1].find(',', at) + 1;
    EXPECT_EQ(rows[1][at], ',') << rows[1];
    const std::string text = table(plain, "2024-04-01", "2024-04-01", 1, false, engine);
    EXPECT_EQ(text.find("m1"), std::string::npos);
    // An orbit whose figures cannot be formed at that date.
    CometRecord absurd = plain;
    absurd.orbit.perihelionDistance = "-1";
    const std::vector<std::string> none = testing::linesOf(table(absurd, "2024-04-01", "2024-04-01", 1, true, engine));
    EXPECT_EQ(none[1], motion ? "2024-04-01T00:00,2460401.50000,,,,,,,,,\r"
                              : "2024-04-01T00:00,2460401.50000,,,,,,,\r");
    EXPECT_NE(table(absurd, "2024-04-01", "2024-04-01", 1, false, engine).find("2024-04-01 00:00    OUT OF RANGE\n"),
              std::string::npos);
  }
}

// Figures no real comet has, reached past the file's bounds: every field is
// whole and in its form or left out ("-" in text, empty in CSV), never a
// half-written number, inf or nan, and text columns keep a blank between them.
TEST(Ephemeris, FiguresBeyondTheirFormAreLeftOut) {
  const CometRecord pons = sampleComet("12P");
  struct Case {
    const char* what;
    float h, n;
    const char* q;
  };
  const Case cases[] = {
      {"H of 9e37: m1 beyond the fixed form", 9e37f, 6, "0.780788"},
      {"slope of 9e37 far out: m1 not finite", 5, 9e37f, "0.780788"},
      {"H and n of 9e37", 9e37f, 9e37f, "0.780788"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CometRecord comet = pons;
    comet.absoluteMagnitude = c.h;
    comet.slope = c.n;
    comet.orbit.perihelionDistance = c.q;
    const std::string from = c.n > 50 ? "2074-01-01" : "2024-04-01";
    const std::string csv = table(comet, from.c_str(), from.c_str(), 1, true);
    const std::vector<std::string> rows = testing::linesOf(csv);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].find('\0'), std::string::npos);
    EXPECT_EQ(std::count(rows[1].begin(), rows[1].end(), ','), 8) << rows[1];
    // m1, before the constellation, empty in CSV and "-" in text.
    EXPECT_EQ(rows[1].substr(rows[1].rfind(',') - 1, 2), ",,") << rows[1];
    const std::vector<std::string> text = testing::linesOf(table(comet, from.c_str(), from.c_str(), 1, false));
    const std::vector<std::string> columns = words(text[5]);  // after the header and its law of m1
    EXPECT_EQ(columns[columns.size() - 2], "-") << text[5];
    for (const std::string& out : {csv, text[5]}) {
      for (const char* bad : {"inf", "nan"}) EXPECT_EQ(out.find(bad), std::string::npos) << out;
    }
  }
  // Distances of every size: the text row keeps its columns apart.
  for (const char* q : {"1e-45", "1e-30", "3e-4", "1e19", "3e38"}) {
    SCOPED_TRACE(q);
    CometRecord comet = pons;
    comet.orbit.perihelionDistance = q;
    comet.orbit.eccentricity = "1.5";
    const std::string row = testing::linesOf(table(comet, "2024-04-21", "2024-04-21", 1, false))[5];
    if (row.find("OUT OF RANGE") != std::string::npos) continue;
    const std::vector<std::string> fields = words(row);
    EXPECT_EQ(fields.size(), 11u) << row;  // date, time, h, m, deg, min, delta, r, elong, m1, con
    const std::string csv = testing::linesOf(table(comet, "2024-04-21", "2024-04-21", 1, true))[1];
    EXPECT_EQ(std::count(csv.begin(), csv.end(), ','), 8) << csv;
    EXPECT_EQ(csv.find('\0'), std::string::npos);
  }
}


// The precise table's figures against the reference place built in the
// tests (two-body motion by the Kepler equation of each conic in long double,
// eraEpv00 at every instant, light time by fixed-point iteration): the place
// within 0.1" and delta, r within 1e-9 relative plus half a unit of their
// last printed decimal (5e-11 AU); the elongation from the reference's
// vectors and m1 from its distances to their printed decimals. Elliptic,
// near-parabolic and hyperbolic comets of the sample, the interstellar
// objects through their months, and a comet 0.01 AU from the Earth; the
// two-body table (--two-body), as the reference moves.
TEST(Ephemeris, PreciseFiguresAgainstTheReference) {
  CometRecord close = sampleComet("12P");
  {
    // Perihelion 0.01 AU outside the Earth's orbit where the Earth is at
    // 2024-03-20 6h, in the ecliptic, moving against the Earth: the comet
    // passes within 0.011 AU of it.
    double pvh[2][3], pvb[2][3];
    (void)eraEpv00(2460389.75, 0.0, pvh, pvb);
    const double x = pvh[0][0], y = pvh[0][1] * std::cos(-0.40909280422232897) - pvh[0][2] * std::sin(-0.40909280422232897);
    const double longitude = std::atan2(y, x) * 180.0 / M_PI;
    const double distance = std::hypot(x, y);
    close.orbit = testing::orbitFields(2024, 3, 20.25, distance + 0.01, 0.9, -longitude, 0.0, 180.0);
    close.name = "close approach";
  }
  struct Case {
    CometRecord comet;
    const char *from, *to;
    double step;
  };
  const Case cases[] = {
      {sampleComet("12P"), "2023-01-01", "2025-12-31", 9.75},
      {sampleComet("C/2023 A3"), "2023-06-01", "2025-06-01", 7.125},
      {sampleComet("1I"), "2017-10-14", "2018-01-02", 0.5},
      {sampleComet("2I"), "2019-08-30", "2020-12-31", 3.0},
      {close, "2024-03-18", "2024-03-23", 1.0 / 24},
  };
  double worstAngle = 0.0, closest = 10.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comet.name);
    const std::vector<std::string> csv =
        testing::linesOf(table(c.comet, c.from, c.to, c.step, true, TableEngine::Precise, false));
    ASSERT_GT(csv.size(), 3u);
    const precise::EclipticJ2000Elements el = precise::preciseElements(c.comet);
    const precise::test::ReferenceElements ref{el.q, el.e, el.argPerihelionDeg, el.ascendingNodeDeg,
                                               el.inclinationDeg};
    for (std::size_t k = 1; k + 1 < csv.size(); ++k) {
      SCOPED_TRACE(csv[k]);
      double jd, ra, dec, delta, r, elong, m1 = NAN;
      ASSERT_GE(std::sscanf(csv[k].c_str(), "%*16c,%lf,%lf,%lf,%lf,%lf,%lf,%lf", &jd, &ra, &dec, &delta, &r,
                            &elong, &m1), 6);
      const double days = *parseIsoDate(csv[k].substr(0, 16)) ;
      const TwoPartJd tt{2451544.5, days};
      EXPECT_NEAR(jd, 2451544.5 + days, 5e-6);
      const precise::test::ReferencePlace p = precise::test::referencePlace(ref, el.perihelionTt, tt);
      const double pi = 3.14159265358979323846;
      const double raRad = ra * pi / 180.0, decRad = dec * pi / 180.0;
      const precise::test::Vec3L shown{std::cos(decRad) * std::cos(raRad), std::cos(decRad) * std::sin(raRad),
                                       std::sin(decRad)};
      const double angle = static_cast<double>(precise::test::angleBetween(shown, p.d)) * 180.0 / pi * 3600.0;
      EXPECT_LT(angle, 0.1);
      worstAngle = std::max(worstAngle, angle);
      EXPECT_NEAR(delta, static_cast<double>(p.delta), 1e-9 * delta + 5e-11);
      EXPECT_NEAR(r, static_cast<double>(p.r), 1e-9 * r + 5e-11);
      closest = std::min(closest, delta);
      // The Sun from the Earth at t, geometric.
      double pvh[2][3], pvb[2][3];
      (void)eraEpv00(tt.jd1, tt.jd2, pvh, pvb);
      const precise::test::Vec3L sun{-pvh[0][0], -pvh[0][1], -pvh[0][2]};
      EXPECT_NEAR(elong, static_cast<double>(precise::test::angleBetween(sun, p.d)) * 180.0 / pi, 6e-6);
      if (c.comet.absoluteMagnitude) {
        const double h = static_cast<double>(*c.comet.absoluteMagnitude), n = static_cast<double>(*c.comet.slope);
        EXPECT_NEAR(m1, h + 5.0 * std::log10(static_cast<double>(p.delta)) + 2.5 * n * std::log10(static_cast<double>(p.r)),
                    0.0051);
      }
    }
  }
  EXPECT_LT(closest, 0.011);
  std::printf("precise table against the reference: largest angle %.3g arc-seconds\n", worstAngle);
}

}  // namespace
}  // namespace cometpos

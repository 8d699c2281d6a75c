// A comet's nights and the comets of a range as written, the night's list
// with its header and the words it has for an empty list, limits echoed as
// given, the headings over their columns, and the local clock's hours.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "night_report/night_report.h"
#include "tests/night/night_cases.h"

namespace cometpos {
namespace {

using namespace night::cases;

// getline drops the '\n' and gives no extra empty line after a final one, so line counts match
// what was written. A '\r' before it is kept, which is why the CSV expectations end in "\r".
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// A line's characters (UTF-8 sequences), one a column.
std::vector<std::string> characters(const std::string& line) {
  std::vector<std::string> out;
  for (const char c : line) {
    // Bytes of the form 10xxxxxx continue a UTF-8 sequence and join the character before them: "°"
    // is C2 B0, where C2 opens an entry and B0 is appended to it. The test for an empty list keeps
    // back() from being called when a line starts with such a byte.
    if ((static_cast<unsigned char>(c) & 0xC0u) == 0x80u && !out.empty()) {
      out.back() += c;
    } else {
      out.emplace_back(1, c);
    }
  }
  return out;
}

// The comma-separated fields of a CSV line (no quoting in these).
std::vector<std::string> fieldsOf(std::string line) {
  // Without this the last field of an empty record would be "\r" and not "", and the checks for
  // empty fields would fail on it.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::vector<std::string> fields;
  std::size_t start = 0;
  // Neighbouring commas give an empty field: "a,,b" becomes "a", "", "b". The search resumes one
  // past the comma just found.
  for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1) {
    fields.push_back(line.substr(start, comma - start));
  }
  // What follows the last comma is a field even when empty, so n commas give n + 1 fields, and an
  // empty line gives one empty field.
  fields.push_back(line.substr(start));
  return fields;
}

// The zone of TZ for the test's while, the old one back after it.
class ZoneFor {
 public:
  explicit ZoneFor(const char* zone) {
    // The value is copied at once, since the pointer from getenv may no longer hold after the
    // setenv below.
    if (const char* saved = std::getenv("TZ")) saved_ = saved;
    // Kept apart from the text, because a TZ set to an empty string and a TZ not set at all both
    // leave saved_ empty but must be restored differently.
    had_ = std::getenv("TZ") != nullptr;
    setenv("TZ", zone, 1);
    // Makes the C library take up the changed TZ; the destructor does the same after restoring it.
    // The environment belongs to the whole process, so two of these must not overlap in time with
    // different zones.
    tzset();
  }
  ~ZoneFor() {
    if (had_) {
      setenv("TZ", saved_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::string saved_;
  bool had_ = false;
};

Instant ut(double days) { return night::nightInstant(days); }

// Three nights as plain data: one with a window, one dark but without
// one, one never dark.
std::vector<night::NightRecord> threeNights() {
  const double date = daysOfDate(2024, 10, 20);
  night::MomentFigures f;
  f.haveComet = true;
  f.altitudeDeg = 30.81234;
  f.azimuthDeg = 249.2;
  f.elongationDeg = 45.5;
  f.m1 = 5.8;
  f.moonAltitudeDeg = -13.8;
  f.moonIlluminatedFraction = 0.8166;
  f.moonSeparationDeg = 149.7;
  night::NightRecord withWindow;
  withWindow.date = CivilDay(date);
  withWindow.night = {UtDays(date + 0.8), UtDays(date + 1.8)};
  withWindow.dark = night::Interval{UtDays(date + 1.0 + 80.0 / 1440.0), UtDays(date + 1.5)};
  withWindow.window = night::ObservingWindow{ut(date + 1.0 + 80.0 / 1440.0), ut(date + 1.0 + 185.5 / 1440.0),
                                             {night::EventKind::best, ut(date + 1.0 + 80.0 / 1440.0), f}};
  withWindow.moonlessMinutes = 88.9;
  night::NightRecord low = withWindow;
  low.date = CivilDay(date + 1);
  low.dark = night::Interval{UtDays(date + 2.0 + 80.0 / 1440.0), UtDays(date + 2.5)};
  low.window.reset();
  low.why = night::NoWindow::lowWhileDark;
  night::NightRecord light = low;
  light.date = CivilDay(date + 2);
  light.dark.reset();
  light.why = night::NoWindow::neverDark;
  return {withWindow, low, light};
}

TEST(NightRecords, CsvHasARecordANightWithEmptyFieldsForWhatItLacks) {
  Channel out;
  // The last argument chooses the format: true for CSV, false for the text table.
  ASSERT_TRUE(writeNightRecords(out, threeNights(), "C/2023 A3 (Tsuchinshan-ATLAS)", {}, siteAt(35.0, -106.6), {},
                                true));
  const std::vector<std::string> lines = linesOf(out.pending);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0],
            "night,dark_start_ut,dark_end_ut,window_start_ut,window_end_ut,window_min,best_ut,alt_deg,az_deg,"
            "elongation_deg,m1,moon_alt_deg,moon_illum,moon_sep_deg,moonless_min\r");
  // The end at 03:05:30 is written as 03:06, yet the length stays 105.5, so it is not worked out
  // from the rounded times. The illuminated fraction 0.8166 becomes 0.817.
  EXPECT_EQ(lines[1],
            "2024-10-20,2024-10-21T01:20Z,2024-10-21T12:00Z,2024-10-21T01:20Z,2024-10-21T03:06Z,105.5,"
            "2024-10-21T01:20Z,30.81234,249.20000,45.50000,5.80,-13.80000,0.817,149.70000,88.9\r");
  const std::vector<std::string> low = fieldsOf(lines[2]), light = fieldsOf(lines[3]);
  ASSERT_EQ(low.size(), 15u);
  ASSERT_EQ(light.size(), 15u);
  EXPECT_EQ(low[0], "2024-10-21");
  EXPECT_EQ(low[1], "2024-10-22T01:20Z");
  EXPECT_EQ(light[0], "2024-10-22");
  // A dark night without a window keeps fields 1 and 2, its dark stretch; a night never dark keeps
  // only its date.
  for (std::size_t k = 3; k < 15; ++k) EXPECT_EQ(low[k], "") << k;
  for (std::size_t k = 1; k < 15; ++k) EXPECT_EQ(light[k], "") << k;
}

TEST(NightRecords, TextSaysInWordsWhyANightHasNoWindow) {
  NightSettings settings;
  settings.minAltitudeDeg = 12.5;
  settings.sunBelowDeg = -15.25;
  std::vector<night::NightRecord> records = threeNights();
  for (const night::NoWindow why : {night::NoWindow::neverHighEnough, night::NoWindow::noPlace}) {
    records.push_back(records[1]);
    records.back().why = why;
    records.back().date = records[records.size() - 2].date + 1;
  }
  Channel out;
  ASSERT_TRUE(writeNightRecords(out, records, "C/2023 A3 (Tsuchinshan-ATLAS)", settings, siteAt(35.0, -106.6), {},
                                false));
  const std::vector<std::string> lines = linesOf(out.pending);
  ASSERT_EQ(lines.size(), 10u) << out.pending;
  EXPECT_EQ(lines[0], "C/2023 A3 (Tsuchinshan-ATLAS)");
  EXPECT_EQ(lines[1], "nights of 2024-10-20 to 2024-10-24 at 35.0000\u00B0 N, 106.6000\u00B0 W, 0 m; times UT");
  EXPECT_EQ(lines[2], "observable: altitude 12.5\u00B0 or more, the Sun at -15.25\u00B0 or lower");
  EXPECT_EQ(lines[4].rfind("night       dark from    to           window opens", 0), 0u) << lines[4];
  EXPECT_EQ(lines[5].rfind("2024-10-20  10-21 01:20  10-21 12:00  10-21 01:20   10-21 03:06  106  10-21 01:20", 0),
            0u)
      << lines[5];
  EXPECT_EQ(lines[6], "2024-10-21  10-22 01:20  10-22 12:00  no window: the comet is below 12.5\u00B0 while it is dark");
  EXPECT_EQ(lines[7], "2024-10-22  never dark: the Sun does not get down to -15.25\u00B0");
  EXPECT_EQ(lines[8], "2024-10-23  10-22 01:20  10-22 12:00  no window: the comet never reaches 12.5\u00B0");
  EXPECT_EQ(lines[9], "2024-10-24  10-22 01:20  10-22 12:00  no window: the orbit gives no place of the comet");
  // Each figure ends under the end of its heading, counted in characters.
  const std::vector<std::string> heading = characters(lines[4]), row = characters(lines[5]);
  for (const char* name : {"alt (\u00B0)", "m1", "illum", "moonless (min)"}) {
    const std::size_t end = characters(lines[4].substr(0, lines[4].find(name) + std::string(name).size())).size();
    ASSERT_LE(end, row.size()) << name;
    EXPECT_TRUE(row[end - 1] != " " && (end == row.size() || row[end] == " ")) << name << "\n" << lines[5];
  }
  EXPECT_EQ(heading.size(), row.size());
}

// A list's limits echoed as given, the night's dark stretch and Moon in its
// header, "best moment" over the best moment's time and "moon sep" for the
// Moon's distance; no closing line for no comet left out.
TEST(TonightList, HeaderEchoesTheLimitsAndGivesTheNightsSunAndMoon) {
  const Site site = siteAt(35.0, -106.6);
  sky::Viewpoint view = sky::siteViewpoint(site);
  night::NightSky sky =
      night::prepareNightSky(view, night::nightOf(civilDayOf(2024, 10, 20), site), NightSettings{});
  const TonightSettings settings{12.05, 22.5};
  const night::TonightList list =
      night::cometsTonight(sky, {{"C/2023 A3 (Tsuchinshan-ATLAS)", elementsOf(2024, 9, 27.7408, 0.391411, 1.000091,
                                                                               308.4937, 21.5594, 139.1105),
                                  8.0, 3.2}},
                           settings);
  ASSERT_EQ(list.entries.size(), 1u);
  const night::NightSummary summary = night::summarizeNight(sky);
  Channel out;
  ASSERT_TRUE(writeTonightList(out, list, summary, sky.settings, settings, site, "2024-10-20", {}, false));
  const std::vector<std::string> lines = linesOf(out.pending);
  ASSERT_EQ(lines.size(), 7u) << out.pending;
  EXPECT_EQ(lines[1],
            "m1 12.05 or brighter, at altitude 10\u00B0 or more with the Sun at -12\u00B0 or lower for 22.5 min or more");
  ASSERT_TRUE(summary.dark);
  EXPECT_EQ(lines[2], "dark from " + nightTimeText(ut(summary.dark->start.days), {}) + " to " +
                          nightTimeText(ut(summary.dark->end.days), {}));
  // The Moon of 2024 October 20 at 35° N, three days past full: it rises
  // in the evening and sets in the morning.
  ASSERT_EQ(summary.moon.horizon.size(), 2u);
  ASSERT_TRUE(summary.moon.horizon[0].rising && !summary.moon.horizon[1].rising);
  char fraction[16];
  std::snprintf(fraction, sizeof fraction, "%.2f", summary.moonFraction);
  EXPECT_GT(summary.moonFraction, 0.8);
  EXPECT_EQ(lines[3], "the Moon illuminated " + std::string(fraction) + ", rises " +
                          nightTimeText(ut(summary.moon.horizon[0].time), {}) + ", sets " +
                          nightTimeText(ut(summary.moon.horizon[1].time), {}));
  EXPECT_EQ(lines[5].find("moon (\u00B0)"), std::string::npos);
  const std::size_t best = lines[5].find("best moment"), sep = lines[5].find("moon sep (\u00B0)");
  ASSERT_NE(best, std::string::npos);
  ASSERT_NE(sep, std::string::npos);
  EXPECT_EQ(lines[6].substr(best, 17), nightTimeText(list.entries[0].window.best.at, {}) + " ");
  EXPECT_EQ(lines.back().find("left out"), std::string::npos);
}

// An empty list says why: the Sun never low enough (Tromsø at midsummer),
// or how many comets have windows too faint or too short, or none high
// enough while it is dark.
TEST(TonightList, AnEmptyListSaysWhy) {
  const struct {
    double latitudeDeg, longitudeDeg;
    int year, month, day;
    TonightSettings settings;
    const char* because;
  } cases[] = {
      {69.65, 18.96, 2026, 6, 21, {}, "the Sun does not get down to -12\u00B0 this night"},
      {50.0, 10.0, 2020, 7, 20, {1.5, 15.0},
       "2 comets have a window of 15 min or more but are fainter than m1 1.5"},
      {50.0, 10.0, 2020, 7, 20, {9.0, 1400.0}, "2 comets have only windows shorter than 1400 min"},
      {-60.0, 10.0, 2020, 7, 20, {}, "none is at 10\u00B0 or higher while it is dark"},
  };
  const std::vector<night::ListedComet> comets = {{"NEOWISE", kNeowiseElements, 7.5, 5.2},
                                                  {"twin", kNeowiseElements, 7.6, 5.2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.because);
    const Site site = siteAt(c.latitudeDeg, c.longitudeDeg);
    sky::Viewpoint view = sky::siteViewpoint(site);
    night::NightSky sky = night::prepareNightSky(view, night::nightOf(civilDayOf(c.year, c.month, c.day), site),
                                                 NightSettings{});
    const night::TonightList list = night::cometsTonight(sky, comets, c.settings);
    ASSERT_TRUE(list.entries.empty());
    Channel out;
    ASSERT_TRUE(
        writeTonightList(out, list, night::summarizeNight(sky), sky.settings, c.settings, site, "day", {}, false));
    EXPECT_NE(out.pending.find("\nno comet of the file can be seen: " + std::string(c.because) + "\n"),
              std::string::npos)
        << out.pending;
  }
}

// A comet is listed with its longest window that qualifies: 12P at 50° N
// on 2024 January 16 has an evening window of 205 min at m1 10.401 and a
// morning one of 137 min at 10.370; with a limit between them the morning's.
TEST(TonightList, TheLongestWindowThatQualifies) {
  const Site site = siteAt(50.0, 10.0);
  sky::Viewpoint view = sky::siteViewpoint(site);
  night::NightSky sky =
      night::prepareNightSky(view, night::nightOf(civilDayOf(2024, 1, 16), site), NightSettings{});
  const std::vector<night::ObservingWindow> windows = night::observingWindows(sky, kPonsBrooks);
  ASSERT_EQ(windows.size(), 2u);
  ASSERT_GT(night::windowDays(windows[0]), night::windowDays(windows[1]));
  const double evening = *windows[0].best.figures.m1, morning = *windows[1].best.figures.m1;
  ASSERT_GT(evening, morning + 0.01);
  const night::ListedComet comet{
      "12P/Pons-Brooks", elementsOf(2024, 4, 21.1247, 0.780788, 0.954566, 198.9883, 255.8559, 74.1918), 5.0, 6.0};
  for (const auto& [limit, chosen] : {std::pair{evening + 0.01, 0}, std::pair{0.5 * (evening + morning), 1}}) {
    const night::TonightList list = night::cometsTonight(sky, {comet}, {limit, 15.0});
    ASSERT_EQ(list.entries.size(), 1u) << limit;
    EXPECT_EQ(daysOn(list.entries[0].window.start, TimeScale::ut1),
              daysOn(windows[static_cast<std::size_t>(chosen)].start, TimeScale::ut1));
  }
  // Too short for the morning's, too faint for the evening's: none.
  EXPECT_TRUE(night::cometsTonight(sky, {comet}, {0.5 * (evening + morning), 140.0}).entries.empty());
}

TEST(RangeList, TheCometsOfTheNightsAsTextAndCsv) {
  night::RangeList list;
  list.dates = {civilDayOf(2024, 10, 1), civilDayOf(2024, 10, 2), civilDayOf(2024, 10, 3)};
  list.darkNights = 3;
  night::MomentFigures f;
  f.haveComet = true;
  f.altitudeDeg = 40.8;
  f.raIcrsRad = 4.6;  // Oph
  f.decIcrsRad = -0.05;
  const double d = list.dates[1].days;
  const night::ObservingWindow w{ut(d + 1.05), ut(d + 1.15), {night::EventKind::best, ut(d + 1.05), f}};
  // The first comet's longest window (its best night, the 2nd) is not its
  // brightest night (the 3rd, m1 7.5); the second comet is 7.7 on its one
  // night: the first is listed first, by its brightest m1.
  const night::ListedNight second1{list.dates[1], 144.0, 40.8, 7.9, 60.0}, third{list.dates[2], 100.0, 30.0, 7.5, 90.0};
  const night::ListedNight only{list.dates[1], 144.0, 40.8, 7.7, 20.0};
  night::RangeEntry first{{second1, third}, list.dates[1], list.dates[2], 2, list.dates[1], {"C/2023 A3 (Tsuchinshan-ATLAS)", 7.9, w, 0},
                          third, 90.0};
  night::RangeEntry second{{only}, list.dates[1], list.dates[1], 1, list.dates[1], {"C/2024 B1 (Test)", 7.7, w, 1}, only, 20.0};
  list.entries = {first, second};
  list.withoutMagnitude = 2;
  Channel text, csv;
  ASSERT_TRUE(writeRangeList(text, list, {}, {}, siteAt(35.0, -106.6), {}, false));
  ASSERT_TRUE(writeRangeList(csv, list, {}, {}, siteAt(35.0, -106.6), {}, true));
  const std::vector<std::string> lines = linesOf(text.pending);
  ASSERT_EQ(lines.size(), 9u) << text.pending;
  EXPECT_EQ(lines[0].rfind("comets to be seen in the nights of 2024-10-01 to 2024-10-03 at ", 0), 0u);
  EXPECT_EQ(lines[4], "name                            m1  brightest   first night  last night  nights  best night  min  "
                      "best moment  alt (\u00B0)  moonless  con")
      << text.pending;
  EXPECT_EQ(lines[5], "C/2023 A3 (Tsuchinshan-ATLAS)  7.5  2024-10-03  2024-10-02   2024-10-03       2  2024-10-02  144  "
                      "10-03 01:12     40.8        90  Oph")
      << text.pending;
  EXPECT_EQ(lines[6].rfind("C/2024 B1 (Test)               7.7  2024-10-02", 0), 0u) << text.pending;
  EXPECT_EQ(lines[8], "2 comets of the file left out: no magnitude given");
  const std::vector<std::string> records = linesOf(csv.pending);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0], "name,brightest_m1,brightest_night,first_night,last_night,nights,best_night,window_start_ut,"
                        "window_end_ut,window_min,best_ut,best_m1,alt_deg,moonless_min,constellation\r");
  EXPECT_EQ(records[1], "C/2023 A3 (Tsuchinshan-ATLAS),7.50,2024-10-03,2024-10-02,2024-10-03,2,2024-10-02,"
                        "2024-10-03T01:12Z,2024-10-03T03:36Z,144.0,2024-10-03T01:12Z,7.90,40.80000,90.0,Oph\r");
  list.entries.clear();
  list.darkNights = 0;
  Channel none;
  ASSERT_TRUE(writeRangeList(none, list, {}, {}, siteAt(69.65, 18.96), {}, false));
  EXPECT_NE(none.pending.find("\nno comet of the file can be seen on these nights: the Sun does not get down to "
                              "-12\u00B0 on any of them\n"),
            std::string::npos)
      << none.pending;
}

// The local clock's whole hours: across the end of summer time the hour
// from 01:00 to 02:00 UT is 02:00 twice; a zone half an hour off has its
// hours at half past of UT.
TEST(LocalHours, WholeHoursOfTheZoneAcrossAChange) {
  {
    const ZoneFor zone("CET-1CEST,M3.5.0,M10.5.0/3");
    std::string zones;
    const double day = daysOfDate(2024, 10, 27);
    const std::vector<LocalHour> hours = localHours(UtDays(day - 1.0 / 24.0), UtDays(day + 3.0 / 24.0), zones);
    std::vector<std::string> labels;
    for (const LocalHour& h : hours) labels.push_back(h.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"01:00", "02:00", "02:00", "03:00", "04:00"}));
    EXPECT_EQ(zones, "CEST/CET");
    EXPECT_NEAR(hours[2].at.days, day + 1.0 / 24.0, 1e-9);
  }
  const ZoneFor zone("IST-5:30");
  std::string zones;
  const double day = daysOfDate(2024, 10, 27);
  const std::vector<LocalHour> hours = localHours(UtDays(day), UtDays(day + 1.0 / 24.0), zones);
  ASSERT_EQ(hours.size(), 1u);
  EXPECT_EQ(hours[0].label, "06:00");
  EXPECT_NEAR(hours[0].at.days, day + 0.5 / 24.0, 1e-9);
  EXPECT_EQ(zones, "IST");
}

TEST(Limits, EchoedAsGiven) {
  // A negative zero must lose its sign, and 0.00001 must be written out where "%g" would give
  // 1e-05. Each pair deduces its text as const char*, so texts of different lengths can stand in
  // one list.
  for (const auto& [value, text] : {std::pair{12.05, "12.05"}, std::pair{12.0, "12"}, std::pair{-12.0, "-12"},
                                    std::pair{-0.0, "0"}, std::pair{0.00001, "0.00001"}, std::pair{22.5, "22.5"}}) {
    EXPECT_EQ(limitText(value), text);
  }
}

}  // namespace
}  // namespace cometpos

// The night's report and list as written, in memory: the CSV's header and
// records, what does not happen in words, times to the minute in UT and in
// a time zone, the list's order and its count of comets left out.
#include <gtest/gtest.h>

#include <erfa.h>
#include <erfam.h>

#include <cmath>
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

// The instant of a UT day count.
Instant ut(double days) { return night::nightInstant(days); }

// C/2020 F3 (NEOWISE) and 12P/Pons-Brooks as the MPC's file gives them.
const precise::EclipticJ2000Elements& neowiseElements() { return kNeowiseElements; }

precise::EclipticJ2000Elements ponsBrooksElements() {
  return elementsOf(2024, 4, 21.1247, 0.780788, 0.954566, 198.9883, 255.8559, 74.1918);
}

struct Written {
  std::string text;
  std::vector<std::string> lines;
};

Written report(double latitudeDeg, int year, int month, int day, bool csv, NightTimes times = {}) {
  const Site site = siteAt(latitudeDeg, 10.0);
  sky::Viewpoint view = sky::siteViewpoint(site);
  night::NightSky nightSky =
      night::prepareNightSky(view, night::nightOf(civilDayOf(year, month, day), site), NightSettings{});
  const sky::CometBody comet{precise::prepareOrbit(neowiseElements()), 7.5, 5.2};
  Channel out;
  EXPECT_TRUE(writeNightReport(out, night::computeNight(nightSky, comet), "C/2020 F3 (NEOWISE)", site, "2020-07-20",
                               times, csv));
  Written w{out.pending, {}};
  std::istringstream in(out.pending);
  for (std::string l; std::getline(in, l);) w.lines.push_back(l);
  return w;
}

TEST(NightReport, CsvRecordsInTimeOrderWithTheirFigures) {
  const Written w = report(50.0, 2020, 7, 20, true);
  ASSERT_GE(w.lines.size(), 2u);
  EXPECT_EQ(w.lines[0], "event,time_ut,alt_deg,az_deg,elongation_deg,m1,moon_alt_deg,moon_illum,moon_sep_deg\r");
  const std::regex record(
      R"((sunset|civil_dusk|nautical_dusk|astronomical_dusk|astronomical_dawn|nautical_dawn|civil_dawn|sunrise|)"
      R"(comet_rise|comet_transit|comet_set|window_start|window_end|best),)"
      R"(\d{4}-\d\d-\d\dT\d\d:\d\dZ,-?\d+\.\d{5},\d+\.\d{5},\d+\.\d{5},-?\d+\.\d\d,-?\d+\.\d{5},[01]\.\d{3},\d+\.\d{5}\r)");
  std::string previous;
  std::vector<std::string> events;
  for (std::size_t k = 1; k < w.lines.size(); ++k) {
    EXPECT_TRUE(std::regex_match(w.lines[k], record)) << w.lines[k];
    const std::string time = w.lines[k].substr(w.lines[k].find(',') + 1, 17);
    EXPECT_LE(previous, time);
    previous = time;
    events.push_back(w.lines[k].substr(0, w.lines[k].find(',')));
  }
  // At 50° N on 2020 July 20: astronomical darkness, one window, the comet circumpolar.
  const std::vector<std::string> expected = {"comet_transit",    "sunset",           "civil_dusk",
                                             "nautical_dusk",    "window_start",     "best",
                                             "astronomical_dusk", "window_end",      "astronomical_dawn",
                                             "nautical_dawn",    "civil_dawn",       "sunrise"};
  EXPECT_EQ(events, expected);
}

TEST(NightReport, WhatDoesNotHappenIsSaidAndHasNoRecord) {
  // Polar day at 78° N: no sunset, no twilight, no window.
  const Written text = report(78.2, 2020, 6, 21, false);
  for (const char* words : {"the Sun does not set", "no astronomical darkness: the Sun stays above -18\u00B0",
                            "no window"}) {
    EXPECT_NE(text.text.find(words), std::string::npos) << words << "\n" << text.text;
  }
  EXPECT_EQ(text.text.find("sunset"), std::string::npos);
  const Written csv = report(78.2, 2020, 6, 21, true);
  for (std::size_t k = 1; k < csv.lines.size(); ++k) EXPECT_EQ(csv.lines[k].rfind("comet_", 0), 0u) << csv.lines[k];
  // The comet never rises at 60° S.
  const Written south = report(-60.0, 2020, 7, 20, false);
  EXPECT_NE(south.text.find("the comet never rises"), std::string::npos);
  EXPECT_NE(south.text.find("the comet never reaches 10\u00B0"), std::string::npos);
}

// A path into the Sun (perihelion 0.002 AU on 2024 October 15.0 TT),
// integrated from its epoch a month before, seen at 85° S, where the Sun
// and the comet beside it stay up: where its place ends the comet neither
// sets nor culminates, and the night says it has no place, and why.
TEST(NightReport, APathThatEndsInTheNightIsNoSetting) {
  const Site site = siteAt(-85.0, 10.0);
  sky::Viewpoint view = sky::siteViewpoint(site);
  const sky::CometBody comet{sky::cometMotion(precise::prepareOrbit(elementsOf(2024, 10, 15.0, 0.002, 1.0, 140.0, 0.0, 80.0)),
                                              TwoPartJd{2460568.5, 0.0}, {}),
                             8.0, 4.0};
  const struct {
    int day;
    bool placeSomewhere;
    const char* words;
  } nights[] = {{14, true, "\nthe comet has no place for part of the night: the path passes inside the Sun\n"},
                {15, false, "\nthe comet has no place in this night: the path passes inside the Sun\nno window\n"}};
  for (const auto& n : nights) {
    SCOPED_TRACE(n.day);
    night::NightSky nightSky =
        night::prepareNightSky(view, night::nightOf(civilDayOf(2024, 10, n.day), site), NightSettings{});
    const night::NightReport night = night::computeNight(nightSky, comet);
    EXPECT_EQ(night.placeSomewhere, n.placeSomewhere);
    EXPECT_FALSE(night.placeEverywhere);
    for (const night::NightEvent& e : night.events) {
      EXPECT_TRUE(e.kind != night::EventKind::cometSet && e.kind != night::EventKind::cometRise &&
                  e.kind != night::EventKind::cometTransit);
    }
    Channel text;
    ASSERT_TRUE(writeNightReport(text, night, "plunging", site, "2024-10-14", {}, false));
    EXPECT_NE(text.pending.find(n.words), std::string::npos) << text.pending;
    EXPECT_EQ(text.pending.find("the comet never rises"), std::string::npos) << text.pending;
  }
}

TEST(NightReport, TimesToTheNearestMinuteInUtAndInTheZone) {
  const double t = daysOfDate(2020, 7, 20) + (21.0 * 60.0 + 4.0 + 29.0 / 60.0) / 1440.0;
  EXPECT_EQ(nightTimeText(ut(t), {}), "2020-07-20 21:04");
  EXPECT_EQ(nightTimeText(ut(t + 2.0 / 86400.0), {}), "2020-07-20 21:05");
  EXPECT_EQ(nightTimeCsv(ut(t + 31.0 / 86400.0)), "2020-07-20T21:05Z");
  const char* saved = std::getenv("TZ");
  const std::string kept = saved ? saved : "";
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  EXPECT_EQ(nightTimeText(ut(t), {true}), "2020-07-20 23:04 CEST");
  EXPECT_EQ(nightTimeText(ut(t + 2.0 / 86400.0), {true}), "2020-07-20 23:05 CEST");
  EXPECT_EQ(nightTimeText(ut(daysOfDate(2020, 12, 31) + 23.5 / 24.0), {true}), "2021-01-01 00:30 CET");
  // 23:59:31 CET rounds into the next year.
  EXPECT_EQ(nightTimeText(ut(daysOfDate(2020, 12, 31) + (22.0 * 60.0 + 59.0 + 31.0 / 60.0) / 1440.0), {true}),
            "2021-01-01 00:00 CET");
  const Written local = report(50.0, 2020, 7, 20, false, {true});
  EXPECT_NE(local.text.find("CEST  sunset"), std::string::npos) << local.text;
  if (saved) {
    setenv("TZ", kept.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

TEST(TonightList, BrightestFirstWithTheLeftOutCounted) {
  const Site site = siteAt(50.0, 10.0);
  sky::Viewpoint view = sky::siteViewpoint(site);
  night::NightSky nightSky =
      night::prepareNightSky(view, night::nightOf(civilDayOf(2020, 7, 20), site), NightSettings{});
  std::vector<night::ListedComet> comets = {
      {"fainter than the limit", neowiseElements(), 16.5, 5.2},  // m1 12.5
      {"just within the limit", neowiseElements(), 15.6, 5.2},   // m1 11.6: under a magnitude brighter than the limit
      {"far fainter", neowiseElements(), 30.0, 5.2},
      {"C/2020 F3 (NEOWISE)", neowiseElements(), 7.5, 5.2},
      {"twin, \"brighter\"", neowiseElements(), 6.5, 5.2},
      {"no magnitude", neowiseElements(), std::nullopt, std::nullopt},
      {"faint twin", neowiseElements(), 14.5, 5.2},
  };
  const night::TonightList list = night::cometsTonight(nightSky, comets, TonightSettings{});
  ASSERT_EQ(list.entries.size(), 4u);
  EXPECT_EQ(list.entries[0].name, "twin, \"brighter\"");
  EXPECT_EQ(list.entries[1].name, "C/2020 F3 (NEOWISE)");
  EXPECT_EQ(list.entries[2].name, "faint twin");
  EXPECT_EQ(list.entries[3].name, "just within the limit");
  EXPECT_EQ(list.withoutMagnitude, 1);
  EXPECT_NEAR(list.entries[0].m1 + 1.0, list.entries[1].m1, 1e-9);
  // A window of at least its length, when the minimum asks for more than it has: none.
  const double minutes = night::windowDays(list.entries[1].window) * 1440.0;
  EXPECT_TRUE(night::cometsTonight(nightSky, comets, {12.0, minutes + 1.0}).entries.empty());

  Channel csv;
  ASSERT_TRUE(writeTonightList(csv, list, night::summarizeNight(nightSky), nightSky.settings, {}, site, "2020-07-20", {}, true));
  EXPECT_EQ(csv.pending.substr(0, csv.pending.find('\n') + 1),
            "name,m1,window_start_ut,window_end_ut,best_ut,alt_deg,az_deg,elongation_deg,constellation,"
            "moon_sep_deg\r\n");
  const std::regex row(R"(("twin, ""brighter"""|[^,"]+),\d+\.\d\d,(\d{4}-\d\d-\d\dT\d\d:\d\dZ,){3}\d+\.\d{5},\d+\.\d{5},\d+\.\d{5},UMa,\d+\.\d{5}\r)");
  std::istringstream in(csv.pending);
  std::string l;
  std::getline(in, l);
  int rows = 0;
  while (std::getline(in, l)) {
    EXPECT_TRUE(std::regex_match(l, row)) << l;
    ++rows;
  }
  EXPECT_EQ(rows, 4);
  Channel text;
  ASSERT_TRUE(writeTonightList(text, list, night::summarizeNight(nightSky), nightSky.settings, {}, site, "2020-07-20", {}, false));
  EXPECT_NE(text.pending.find("1 comet of the file left out: no magnitude given"), std::string::npos) << text.pending;
  // The constellation of the best moment's place, as the CSV has it.
  EXPECT_NE(text.pending.find("  UMa "), std::string::npos) << text.pending;
  EXPECT_LT(text.pending.find("twin, \"brighter\""), text.pending.find("faint twin"));
}

// Each comet of the list moves from its own epoch as a comet's night does:
// integrated when the epoch is within ten years of the night, in two-body
// motion farther (counted, and the text says so), or when asked.
TEST(TonightList, IntegratedFromEachEpochNearTheNight) {
  const Site site = siteAt(50.0, 10.0);
  sky::Viewpoint view = sky::siteViewpoint(site);
  night::NightSky nightSky =
      night::prepareNightSky(view, night::nightOf(civilDayOf(2020, 7, 20), site), NightSettings{});
  const TwoPartJd nearEpoch{2459000.5, 0.0};  // 2020 May 31
  const TwoPartJd farEpoch{2463000.5, 0.0};   // 2031 June 20
  const precise::PreparedOrbit orbit = precise::prepareOrbit(neowiseElements());
  const auto bestM1 = [&](const sky::CometBody& body) {
    const std::vector<night::ObservingWindow> windows = night::observingWindows(nightSky, body);
    EXPECT_EQ(windows.size(), 1u);
    return windows.empty() ? 0.0 : *windows.front().best.figures.m1;
  };
  MotionSettings twoBody;
  twoBody.perturbed = false;
  const double integrated = bestM1({sky::cometMotion(orbit, nearEpoch, {}), 7.5, 5.2});
  const double kepler = bestM1({orbit, 7.5, 5.2});
  ASSERT_NE(integrated, kepler);
  const struct {
    TwoPartJd epoch;
    MotionSettings motion;
    double m1;
    int farFromEpoch;
  } cases[] = {{nearEpoch, {}, integrated, 0}, {farEpoch, {}, kepler, 1}, {nearEpoch, twoBody, kepler, 0}};
  for (const auto& c : cases) {
    const std::vector<night::ListedComet> comets = {{"C/2020 F3 (NEOWISE)", neowiseElements(), 7.5, 5.2, c.epoch}};
    const night::TonightList list = night::cometsTonight(nightSky, comets, TonightSettings{}, c.motion);
    ASSERT_EQ(list.entries.size(), 1u);
    EXPECT_EQ(list.entries[0].m1, c.m1);
    EXPECT_EQ(list.twoBodyFarFromEpoch, c.farFromEpoch);
    EXPECT_EQ(list.withoutPlace, 0);
    Channel text;
    ASSERT_TRUE(writeTonightList(text, list, night::summarizeNight(nightSky), nightSky.settings, {}, site, "2020-07-20", {}, false));
    EXPECT_EQ(text.pending.find("1 comet of the file in two-body motion: the elements' epoch more than 10 years "
                                "from the night\n") != std::string::npos,
              c.farFromEpoch == 1);
  }
  // A range of nights counts the comets that way too, over all its nights.
  for (const auto& [epoch, farFromEpoch] : {std::pair{nearEpoch, 0}, std::pair{farEpoch, 1}}) {
    const std::vector<night::ListedComet> comets = {{"C/2020 F3 (NEOWISE)", neowiseElements(), 7.5, 5.2, epoch}};
    const CivilDay first = civilDayOf(2020, 7, 19);
    const night::RangeList range =
        night::cometsOverNights(view, site, first, first + 2, NightSettings{}, TonightSettings{}, comets);
    EXPECT_EQ(range.twoBodyFarFromEpoch, farFromEpoch);
    ASSERT_EQ(range.entries.size(), 1u);
    Channel text;
    ASSERT_TRUE(writeRangeList(text, range, {}, {}, site, {}, false));
    EXPECT_EQ(text.pending.find("1 comet of the file in two-body motion: the elements' epoch more than 10 years "
                                "from the nights\n") != std::string::npos,
              farFromEpoch == 1);
  }
}

// A line of an orbit no comet has, a period of a day, its epoch eight years
// before the night: the list stops its integration at kListSegments (in a
// twentieth of a second and a megabyte and a half, not in two seconds and
// sixty megabytes), and the comet has no place that night, with the reason.
TEST(TonightList, AnOrbitOfADaysPeriodStopsAtTheListsLimit) {
  const Site site = siteAt(50.0, 10.0);
  sky::Viewpoint view = sky::siteViewpoint(site);
  night::NightSky nightSky =
      night::prepareNightSky(view, night::nightOf(civilDayOf(2020, 7, 20), site), NightSettings{});
  ASSERT_FALSE(nightSky.frames.empty());
  const double nightTt = nightSky.frames.front().at.tt.jd1 + nightSky.frames.front().at.tt.jd2;
  const TwoPartJd epoch{nightTt - 8.0 * 365.25, 0.0};
  const night::ListedComet tight{"tight", {{epoch.jd1 + 0.3, 0.0}, 0.01, 0.5, 10.0, 20.0, 30.0}, 30.0, 4.0, epoch};
  int farFromEpoch = 0;
  const sky::CometBody body =
      night::listedBody(tight, ttDaysOf(nightSky.frames.front().at), ttDaysOf(nightSky.frames.front().at), {},
                        std::make_shared<perturbed::PlanetTable>(), farFromEpoch);
  ASSERT_TRUE(body.motion.perturbed);
  EXPECT_FALSE(sky::cometAt(nightSky.frames.front(), body));
  EXPECT_EQ(sky::noPlaceReason(body), "the path needs more steps from the elements' epoch than the integration keeps");
  EXPECT_LE(body.motion.perturbed->motion.forward.segments.size(), night::kListSegments);
  EXPECT_EQ(farFromEpoch, 0);
  const night::TonightList list = night::cometsTonight(nightSky, {tight}, TonightSettings{});
  EXPECT_TRUE(list.entries.empty());
  EXPECT_EQ(list.withoutPlace, 1);
  Channel text;
  ASSERT_TRUE(writeTonightList(text, list, night::summarizeNight(nightSky), nightSky.settings, {}, site, "2020-07-20", {}, false));
  EXPECT_NE(text.pending.find("\n1 comet of the file without a place for some or all of the night: the integration "
                              "stops short (a path into the Sun or a planet, an orbit of days)\n"),
            std::string::npos)
      << text.pending;
}

// A comet whose path runs into the Sun on the second night of three has a
// place on the first night and none on the last: the list of the first night
// counts nothing, the range's list counts it once.
TEST(TonightList, APathIntoTheSunWithinTheNightsIsCounted) {
  const Site site = siteAt(50.0, 10.0);
  sky::Viewpoint view = sky::siteViewpoint(site);
  const CivilDay first = civilDayOf(2020, 7, 19);
  night::NightSky firstNight = night::prepareNightSky(view, night::nightOf(first, site), NightSettings{});
  ASSERT_FALSE(firstNight.frames.empty());
  const double firstTt = firstNight.frames.front().at.tt.jd1 + firstNight.frames.front().at.tt.jd2;
  const TwoPartJd perihelion{firstTt + 1.5, 0.0};
  const TwoPartJd epoch{perihelion.jd1 - 30.0, 0.0};
  const night::ListedComet plunging{"plunging", {perihelion, 0.002, 1.0, 140.0, 0.0, 80.0}, 8.0, 4.0, epoch};
  const night::TonightList list = night::cometsTonight(firstNight, {plunging}, TonightSettings{});
  EXPECT_EQ(list.withoutPlace, 0);
  const night::RangeList range = night::cometsOverNights(view, site, first, first + 2, NightSettings{},
                                                         TonightSettings{}, {plunging});
  EXPECT_EQ(range.withoutPlace, 1);
  Channel text;
  ASSERT_TRUE(writeRangeList(text, range, {}, {}, site, {}, false));
  EXPECT_NE(text.pending.find("\n1 comet of the file without a place for some or all of the nights: "), std::string::npos)
      << text.pending;
}

// A night with two windows is listed with the longer and its best moment:
// 12P at 50° N in January 2024 (the evening's, 205 min, and the morning's,
// 137 min) and NEOWISE at 55° N in July 2020 (the evening's, 17 min, and the
// morning's, 53 min).
TEST(TonightList, TheLongerOfTwoWindows) {
  const struct {
    double latitudeDeg;
    int year, month, day;
    night::ListedComet comet;
  } cases[] = {
      {50.0, 2024, 1, 16, {"12P/Pons-Brooks", ponsBrooksElements(), 5.0, 6.0}},
      {55.0, 2020, 7, 13, {"C/2020 F3 (NEOWISE)", neowiseElements(), 7.5, 5.2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.comet.name);
    const Site site = siteAt(c.latitudeDeg, 10.0);
    sky::Viewpoint view = sky::siteViewpoint(site);
    night::NightSky nightSky =
        night::prepareNightSky(view, night::nightOf(civilDayOf(c.year, c.month, c.day), site), NightSettings{});
    const sky::CometBody body{precise::prepareOrbit(c.comet.elements), c.comet.absoluteMagnitude, c.comet.slope};
    const std::vector<night::ObservingWindow> windows = night::computeNight(nightSky, body).windows;
    ASSERT_EQ(windows.size(), 2u);
    const auto minutes = [](const night::ObservingWindow& w) { return night::windowDays(w) * 1440.0; };
    EXPECT_GT(std::fabs(minutes(windows[0]) - minutes(windows[1])), 30.0);
    EXPECT_GT(std::min(minutes(windows[0]), minutes(windows[1])), 15.0);
    const night::ObservingWindow& longer = minutes(windows[0]) > minutes(windows[1]) ? windows[0] : windows[1];
    const night::TonightList list = night::cometsTonight(nightSky, {c.comet}, TonightSettings{});
    ASSERT_EQ(list.entries.size(), 1u);
    const night::TonightEntry& entry = list.entries[0];
    EXPECT_EQ(daysOn(entry.window.start, TimeScale::ut1), daysOn(longer.start, TimeScale::ut1));
    EXPECT_EQ(daysOn(entry.window.end, TimeScale::ut1), daysOn(longer.end, TimeScale::ut1));
    EXPECT_EQ(daysOn(entry.window.best.at, TimeScale::ut1), daysOn(longer.best.at, TimeScale::ut1));
    EXPECT_EQ(entry.m1, *longer.best.figures.m1);
  }
}

// An azimuth that rounds to 360 at a writer's decimals is written as 0 by
// every writer of the night: the report's text (0.1°) and CSV (0.00001°),
// the list's text and CSV; one just short of it as it is.
TEST(NightWriters, AnAzimuthRoundingTo360IsWrittenAs0) {
  const struct {
    double azimuthDeg;
    const char *text, *csv;
  } cases[] = {
      {359.999996, "0.0", "0.00000"},
      {359.99999, "0.0", "359.99999"},
      {359.96, "0.0", "359.96000"},
      {359.94, "359.9", "359.94000"},
  };
  const Site site = siteAt(-33.4, -70.7);
  const double t = daysOfDate(2026, 6, 21) + 0.2;
  // The i-th field of a line split at the separator, runs of it counting as one.
  const auto field = [](const std::string& text, char separator, std::size_t i) {
    std::vector<std::string> fields;
    std::istringstream in(text);
    for (std::string f; std::getline(in, f, separator);) {
      if (!f.empty() || separator == ',') fields.push_back(f);
    }
    return i < fields.size() ? fields[i] : std::string("?");
  };
  const auto lineOf = [](const std::string& text, std::size_t n) {
    std::istringstream in(text);
    std::string l;
    for (std::size_t k = 0; k <= n; ++k) std::getline(in, l);
    return l;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.azimuthDeg);
    night::MomentFigures figures;
    figures.haveComet = true;
    figures.altitudeDeg = 30.0;
    figures.azimuthDeg = c.azimuthDeg;
    figures.elongationDeg = 90.0;
    figures.m1 = 9.0;
    const night::NightEvent best{night::EventKind::best, ut(t), figures};
    night::NightReport report;
    report.night = {UtDays(t - 0.5), UtDays(t + 0.5)};
    report.reachesMinAltitude = true;
    report.windows = {{ut(t - 0.05), ut(t + 0.05), best}};
    report.events = {best};
    Channel text, csv;
    ASSERT_TRUE(writeNightReport(text, report, "10P/Tempel", site, "2026-06-21", {}, false));
    ASSERT_TRUE(writeNightReport(csv, report, "10P/Tempel", site, "2026-06-21", {}, true));
    const std::size_t at = text.pending.find(", azimuth ");
    ASSERT_NE(at, std::string::npos) << text.pending;
    EXPECT_EQ(text.pending.substr(at + 10, text.pending.find("\u00B0", at) - at - 10), c.text);
    EXPECT_EQ(field(lineOf(csv.pending, 1), ',', 3), c.csv);

    night::TonightList list;
    list.entries = {{"10P/Tempel", 9.0, report.windows[0]}};
    Channel listText, listCsv;
    ASSERT_TRUE(writeTonightList(listText, list, {}, {}, {}, site, "2026-06-21", {}, false));
    ASSERT_TRUE(writeTonightList(listCsv, list, {}, {}, {}, site, "2026-06-21", {}, true));
    // name, m1, three times of two fields, alt, az.
    EXPECT_EQ(field(lineOf(listText.pending, 6), ' ', 9), c.text) << listText.pending;
    EXPECT_EQ(field(lineOf(listCsv.pending, 1), ',', 6), c.csv);
  }
}

// Names from a downloaded file that a spreadsheet would run as formulas
// reach the CSV as text; the numbers are written as they are.
TEST(TonightList, NamesThatASpreadsheetWouldRunAreText) {
  const Site site = siteAt(50.0, 10.0);
  sky::Viewpoint view = sky::siteViewpoint(site);
  night::NightSky nightSky =
      night::prepareNightSky(view, night::nightOf(civilDayOf(2020, 7, 20), site), NightSettings{});
  const struct {
    const char* name;
    const char* cell;
  } cases[] = {
      {"=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
      {"+cmd|' /C calc'!A0", "'+cmd|' /C calc'!A0"},
      {"-1+1", "'-1+1"},
      {"@SUM(A1:A9)", "'@SUM(A1:A9)"},
      {"C/2020 F3 (NEOWISE)", "C/2020 F3 (NEOWISE)"},
  };
  std::vector<night::ListedComet> comets;
  double absolute = 7.5;  // each a little fainter than the one before: the list keeps their order
  for (const auto& c : cases) comets.push_back({c.name, neowiseElements(), absolute += 0.1, 5.2});
  const night::TonightList list = night::cometsTonight(nightSky, comets, TonightSettings{});
  ASSERT_EQ(list.entries.size(), std::size(cases));
  Channel csv;
  ASSERT_TRUE(writeTonightList(csv, list, night::summarizeNight(nightSky), nightSky.settings, {}, site, "2020-07-20", {}, true));
  std::istringstream in(csv.pending);
  std::string l;
  std::getline(in, l);
  for (const auto& c : cases) {
    ASSERT_TRUE(std::getline(in, l));
    EXPECT_EQ(l.rfind(std::string(c.cell) + ",", 0), 0u) << l;
    EXPECT_TRUE(std::regex_search(l, std::regex(R"(,\d+\.\d\d,\d{4}-)"))) << l;  // m1 as a number
  }
}

}  // namespace
}  // namespace cometpos

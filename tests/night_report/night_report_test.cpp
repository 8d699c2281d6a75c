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

namespace cometpos {
namespace {

Site siteAt(double latitudeDeg, double longitudeDeg) {
  Site site;
  site.latitudeRad = latitudeDeg * ERFA_DD2R;
  site.longitudeEastRad = longitudeDeg * ERFA_DD2R;
  return site;
}

double daysOfDate(int year, int month, int day) {
  double djm0 = 0.0, djm = 0.0;
  eraCal2jd(year, month, day, &djm0, &djm);
  return djm0 + djm - kDayZeroJd;
}

// The instant of a UT day count.
Instant ut(double days) { return night::nightInstant(days); }

precise::EclipticJ2000Elements neowiseElements() {
  precise::EclipticJ2000Elements e;
  e.perihelionTt = {2459034.5, 0.4061};
  e.q = 0.294606;
  e.e = 0.999241;
  e.argPerihelionDeg = 37.3860;
  e.ascendingNodeDeg = 61.0972;
  e.inclinationDeg = 129.1538;
  return e;
}

struct Written {
  std::string text;
  std::vector<std::string> lines;
};

Written report(double latitudeDeg, int year, int month, int day, bool csv, NightTimes times = {}) {
  const Site site = siteAt(latitudeDeg, 10.0);
  sky::Viewpoint view = sky::siteViewpoint(site);
  night::NightSky nightSky =
      night::prepareNightSky(view, night::nightOf(daysOfDate(year, month, day), site), night::NightSettings{});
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
  EXPECT_NE(south.text.find("the comet never reaches 10.0\u00B0"), std::string::npos);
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
  EXPECT_EQ(nightTimeText(ut(daysOfDate(2020, 12, 31) + 23.5 / 24.0), {true}), "2021-01-01 00:30 CET");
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
      night::prepareNightSky(view, night::nightOf(daysOfDate(2020, 7, 20), site), night::NightSettings{});
  std::vector<night::ListedComet> comets = {
      {"fainter than the limit", neowiseElements(), 16.5, 5.2},  // m1 12.5
      {"far fainter", neowiseElements(), 30.0, 5.2},
      {"C/2020 F3 (NEOWISE)", neowiseElements(), 7.5, 5.2},
      {"twin, \"brighter\"", neowiseElements(), 6.5, 5.2},
      {"no magnitude", neowiseElements(), std::nullopt, std::nullopt},
      {"faint twin", neowiseElements(), 14.5, 5.2},
  };
  const night::TonightList list = night::cometsTonight(nightSky, comets, night::TonightSettings{});
  ASSERT_EQ(list.entries.size(), 3u);
  EXPECT_EQ(list.entries[0].name, "twin, \"brighter\"");
  EXPECT_EQ(list.entries[1].name, "C/2020 F3 (NEOWISE)");
  EXPECT_EQ(list.entries[2].name, "faint twin");
  EXPECT_EQ(list.withoutMagnitude, 1);
  EXPECT_NEAR(list.entries[0].m1 + 1.0, list.entries[1].m1, 1e-9);
  // A window of at least its length, when the minimum asks for more than it has: none.
  const double minutes = night::windowDays(list.entries[1].window) * 1440.0;
  EXPECT_TRUE(night::cometsTonight(nightSky, comets, {12.0, minutes + 1.0}).entries.empty());

  Channel csv;
  ASSERT_TRUE(writeTonightList(csv, list, nightSky.settings, {}, site, "2020-07-20", {}, true));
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
  EXPECT_EQ(rows, 3);
  Channel text;
  ASSERT_TRUE(writeTonightList(text, list, nightSky.settings, {}, site, "2020-07-20", {}, false));
  EXPECT_NE(text.pending.find("1 comet of the file left out: no magnitude given"), std::string::npos) << text.pending;
  // The constellation of the best moment's place, as the CSV has it.
  EXPECT_NE(text.pending.find("  UMa "), std::string::npos) << text.pending;
  EXPECT_LT(text.pending.find("twin, \"brighter\""), text.pending.find("faint twin"));
}

}  // namespace
}  // namespace cometpos

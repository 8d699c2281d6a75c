// The night's events against the program's own altitudes scanned every 10 s,
// at the standard altitudes written out; the Sun's events against a scan of
// the Sun's altitude by ERFA alone and at their altitudes by ERFA's
// high-level routines (eraAtco13), the Moon's rising and setting found by the
// search, and the states for polar days and nights and for comets that never
// rise or never set.
#include <gtest/gtest.h>

#include <erfa.h>
#include <erfam.h>

#include <cmath>
#include <utility>
#include <vector>

#include "night/best_altitude.h"
#include "night/night.h"
#include "observer/refraction.h"
#include "tests/night/night_cases.h"
#include "tests/sky/erfa_observer.h"

namespace cometpos::night {
namespace {

using sky::CometBody;
using sky::SkyFrame;
using sky::Viewpoint;
using testing::erfaInstant;
using testing::ErfaInstant;
using testing::erfaObserved;
using testing::siteGcrsAu;
using namespace cases;

// A 10-second scan of the night.
struct Scan {
  std::vector<double> t, sun, comet;
};

Scan scanNight(Viewpoint& site, const CometBody& comet, Interval night) {
  Scan scan;
  for (double t = night.start.days; t <= night.end.days; t += 10.0 / 86400.0) {
    const SkyFrame frame = sky::skyFrameAt(site, nightInstant(t));
    const auto place = sky::cometAt(frame, comet);
    scan.t.push_back(t);
    scan.sun.push_back(sky::sunAt(frame).geometricAltitudeRad * ERFA_DR2D);
    scan.comet.push_back(place ? place->horizontal->geometricAltitudeRad * ERFA_DR2D : -90.0);
  }
  return scan;
}

// The times where the scanned values cross the level upwards (rising) or
// downwards, at the middle of the 10 s.
std::vector<double> scannedCrossings(const Scan& scan, const std::vector<double>& v, double level, bool rising) {
  std::vector<double> found;
  for (std::size_t k = 0; k + 1 < v.size(); ++k) {
    const bool a = v[k] >= level, b = v[k + 1] >= level;
    if (a != b && b == rising) found.push_back(0.5 * (scan.t[k] + scan.t[k + 1]));
  }
  return found;
}

std::vector<double> eventTimes(const NightReport& report, EventKind kind) {
  std::vector<double> times;
  for (const NightEvent& e : report.events) {
    if (e.kind == kind) times.push_back(daysOn(e.at, TimeScale::ut1));
  }
  return times;
}

constexpr double kMinute = 1.0 / 1440.0;

void expectSameTimes(const std::vector<double>& found, const std::vector<double>& scanned, const char* what) {
  ASSERT_EQ(found.size(), scanned.size()) << what;
  for (std::size_t k = 0; k < found.size(); ++k) EXPECT_NEAR(found[k], scanned[k], kMinute) << what << " " << k;
}

// The standard altitudes of the Sun's events, degrees of the geometric
// altitude of its centre: its upper limb on the horizon (34' of refraction,
// 16' of semidiameter) and the three twilights.
struct SunLevel {
  double level;
  EventKind dusk, dawn;
};
constexpr SunLevel kSunLevels[] = {{-0.833, EventKind::sunset, EventKind::sunrise},
                                   {-6.0, EventKind::civilDusk, EventKind::civilDawn},
                                   {-12.0, EventKind::nauticalDusk, EventKind::nauticalDawn},
                                   {-18.0, EventKind::astronomicalDusk, EventKind::astronomicalDawn}};

struct NightCase {
  double latitudeDeg, longitudeDeg;
  int year, month, day;
  const CometBody* comet;
};

// Sites from -70° to +89°, a year of nights at one, polar day and night,
// circumpolar and never-rising comets.
const NightCase kNightCases[] = {
    {52.0, 13.4, 2020, 1, 15, &kNeowise},   {52.0, 13.4, 2020, 3, 20, &kNeowise},
    {52.0, 13.4, 2020, 5, 10, &kNeowise},   {52.0, 13.4, 2020, 6, 21, &kNeowise},
    {52.0, 13.4, 2020, 7, 15, &kNeowise},   {52.0, 13.4, 2020, 8, 30, &kNeowise},
    {52.0, 13.4, 2020, 10, 12, &kNeowise},  {52.0, 13.4, 2020, 12, 21, &kNeowise},
    {60.0, 10.0, 2020, 7, 20, &kNeowise},   {-60.0, -70.0, 2020, 7, 20, &kNeowise},
    {78.2, 15.6, 2020, 6, 21, &kNeowise},   {78.2, 15.6, 2020, 12, 21, &kNeowise},
    {78.2, 15.6, 2020, 2, 20, &kNeowise},   {-70.0, 2.0, 2024, 6, 21, &kTsuchinshan},
    {-70.0, 2.0, 2024, 10, 1, &kTsuchinshan}, {-33.9, 18.4, 2024, 10, 5, &kTsuchinshan},
    {0.0, -78.5, 2024, 10, 14, &kTsuchinshan}, {35.0, -106.0, 2024, 10, 20, &kTsuchinshan},
    {19.8, -155.5, 2024, 3, 20, &kPonsBrooks}, {64.8, -147.7, 2024, 3, 20, &kPonsBrooks},
    {89.0, 0.0, 2024, 3, 19, &kPonsBrooks},  {-89.0, 0.0, 2024, 9, 22, &kPonsBrooks},
};

TEST(Night, EventsWithinAMinuteOfATenSecondScan) {
  for (const NightCase& c : kNightCases) {
    SCOPED_TRACE(::testing::Message() << c.latitudeDeg << " " << c.longitudeDeg << " " << c.year << "-" << c.month
                                      << "-" << c.day);
    const Site site = siteAt(c.latitudeDeg, c.longitudeDeg);
    Viewpoint view = sky::siteViewpoint(site);
    NightSky nightSky = prepareNightSky(view, nightOf(civilDayOf(c.year, c.month, c.day), site), NightSettings{});
    const NightReport report = computeNight(nightSky, *c.comet);
    Viewpoint scanSite = sky::siteViewpoint(site);
    const Scan scan = scanNight(scanSite, *c.comet, report.night);
    for (const SunLevel& level : kSunLevels) {
      expectSameTimes(eventTimes(report, level.dusk), scannedCrossings(scan, scan.sun, level.level, false),
                      eventName(level.dusk).data());
      expectSameTimes(eventTimes(report, level.dawn), scannedCrossings(scan, scan.sun, level.level, true),
                      eventName(level.dawn).data());
    }
    expectSameTimes(eventTimes(report, EventKind::cometRise),
                    scannedCrossings(scan, scan.comet, -0.567, true), "comet_rise");
    expectSameTimes(eventTimes(report, EventKind::cometSet),
                    scannedCrossings(scan, scan.comet, -0.567, false), "comet_set");
    // Culminations: the scan's interior local maxima.
    std::vector<double> culminations;
    for (std::size_t k = 1; k + 1 < scan.comet.size(); ++k) {
      if (scan.comet[k] > scan.comet[k - 1] && scan.comet[k] >= scan.comet[k + 1]) culminations.push_back(scan.t[k]);
    }
    expectSameTimes(eventTimes(report, EventKind::cometTransit), culminations, "comet_transit");
    // Windows: the scan's runs of observable samples.
    std::vector<double> starts, ends;
    bool inside = false;
    for (std::size_t k = 0; k < scan.t.size(); ++k) {
      const bool observable = apparent(scan.comet[k]) >= 10.0 && scan.sun[k] <= -12.0;
      if (observable && !inside) starts.push_back(k == 0 ? scan.t[k] : scan.t[k] - 5.0 / 86400.0);
      if (!observable && inside) ends.push_back(scan.t[k] - 5.0 / 86400.0);
      inside = observable;
    }
    if (inside) ends.push_back(report.night.end.days);
    expectSameTimes(eventTimes(report, EventKind::windowStart), starts, "window_start");
    expectSameTimes(eventTimes(report, EventKind::windowEnd), ends, "window_end");
    // The best moment: the scan's highest observable sample in each window.
    ASSERT_EQ(report.windows.size(), starts.size());
    for (std::size_t w = 0; w < report.windows.size(); ++w) {
      double bestAltitude = -90.0;
      for (std::size_t k = 0; k < scan.t.size(); ++k) {
        if (scan.t[k] >= starts[w] && scan.t[k] <= ends[w]) bestAltitude = std::max(bestAltitude, apparent(scan.comet[k]));
      }
      // The scan's windows are short of the true ones by up to 5 s at each
      // end, where the comet may climb 0.2° a minute.
      EXPECT_NEAR(report.windows[w].best.figures.altitudeDeg, bestAltitude, 0.02);
      EXPECT_GE(report.windows[w].best.figures.altitudeDeg, bestAltitude - 1e-6);
    }
  }
}

TEST(Night, SunEventsAtTheirAltitudesByErfa) {
  for (const NightCase& c : kNightCases) {
    if (c.year != 2020 && c.year != 2024) continue;
    const Site site = siteAt(c.latitudeDeg, c.longitudeDeg);
    Viewpoint view = sky::siteViewpoint(site);
    NightSky nightSky = prepareNightSky(view, nightOf(civilDayOf(c.year, c.month, c.day), site), NightSettings{});
    const NightReport report = computeNight(nightSky, *c.comet);
    for (const NightEvent& e : report.events) {
      const double level[] = {-0.833, -6.0, -12.0, -18.0, -18.0, -12.0, -6.0, -0.833};
      const int k = static_cast<int>(e.kind);
      if (k > static_cast<int>(EventKind::sunrise)) continue;
      const ErfaInstant t = erfaInstant(e.at);
      double pvh[2][3], pvb[2][3], siteAu[3], toSun[3];
      eraEpv00(t.tt1, t.tt2, pvh, pvb);
      siteGcrsAu(site, e.at, siteAu);
      for (int i = 0; i < 3; ++i) toSun[i] = -(pvh[0][i] + siteAu[i]);
      double azimuth = 0.0, altitude = 0.0;
      erfaObserved(site, t, toSun, &azimuth, &altitude);
      // 0.5 s of the Sun's fastest motion in altitude (0.25° a minute) and a margin.
      EXPECT_NEAR(altitude * ERFA_DR2D, level[k], 0.004) << eventName(e.kind) << " " << c.latitudeDeg;
    }
  }
}

// The Sun's geometric altitude by ERFA alone, degrees: the day count taken
// as UTC, TT from eraDat's leap seconds, UT1 = UTC (DUT1 stayed within 0.3 s
// in 2020-2024), eraEpv00 for the Sun and eraAtco13 without refraction.
double erfaSunAltitudeDeg(const Site& site, double utcDays) {
  int iy, im, id;
  double fd, dat = 0.0;
  eraJd2cal(kDayZeroJd, utcDays, &iy, &im, &id, &fd);
  eraDat(iy, im, id, fd, &dat);
  const ErfaInstant t{kDayZeroJd, utcDays, 0.0, kDayZeroJd, utcDays + (dat + 32.184) / 86400.0};
  double pvh[2][3], pvb[2][3], siteAu[3], toSun[3];
  eraEpv00(t.tt1, t.tt2, pvh, pvb);
  siteGcrsAu(site, Instant{{t.tt1, t.tt2}, {t.utc1, t.utc2}}, siteAu);
  for (int i = 0; i < 3; ++i) toSun[i] = -(pvh[0][i] + siteAu[i]);
  double azimuth = 0.0, altitude = 0.0;
  erfaObserved(site, t, toSun, &azimuth, &altitude);
  return altitude * ERFA_DR2D;
}

// Sunset, sunrise and the twilights at the standard altitudes written out
// (the Sun's centre 0.833° below the horizon, 6°, 12°, 18°) against the
// crossings of a scan of ERFA's altitude, every minute and then every second
// within the minute: within 2 s (0.6 s seen: the 0.5 s of the search, the
// 1 s of the scan, UT1 taken for UTC). Taking the horizon of a point source
// (0.567°) moves sunset and sunrise by a minute or more at every site.
TEST(Night, SunEventsAtTheStandardAltitudesOfAScanOfErfa) {
  const NightCase cases[] = {
      {52.0, 13.4, 2020, 3, 20, &kNeowise},      {52.0, 13.4, 2020, 6, 21, &kNeowise},
      {0.0, -78.5, 2024, 10, 14, &kTsuchinshan}, {-33.9, 18.4, 2024, 10, 5, &kTsuchinshan},
      {64.8, -147.7, 2024, 3, 20, &kPonsBrooks},
  };
  constexpr double kSecond = 1.0 / 86400.0;
  for (const NightCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.latitudeDeg << " " << c.year << "-" << c.month << "-" << c.day);
    const Site site = siteAt(c.latitudeDeg, c.longitudeDeg);
    Viewpoint view = sky::siteViewpoint(site);
    NightSky nightSky = prepareNightSky(view, nightOf(civilDayOf(c.year, c.month, c.day), site), NightSettings{});
    const NightReport report = computeNight(nightSky, *c.comet);
    std::vector<double> minutes, altitudes;
    for (double t = report.night.start.days; t <= report.night.end.days + 0.5 * kMinute; t += kMinute) {
      minutes.push_back(t);
      altitudes.push_back(erfaSunAltitudeDeg(site, t));
    }
    for (const SunLevel& level : kSunLevels) {
      std::vector<double> dusks, dawns;
      for (std::size_t k = 0; k + 1 < minutes.size(); ++k) {
        if ((altitudes[k] >= level.level) == (altitudes[k + 1] >= level.level)) continue;
        const bool rising = altitudes[k + 1] >= level.level;
        double t = minutes[k];
        while (t < minutes[k + 1] && (erfaSunAltitudeDeg(site, t + kSecond) >= level.level) != rising) t += kSecond;
        (rising ? dawns : dusks).push_back(t + 0.5 * kSecond);
      }
      for (const auto& [kind, scanned] : {std::pair{level.dusk, dusks}, std::pair{level.dawn, dawns}}) {
        const std::vector<double> found = eventTimes(report, kind);
        ASSERT_EQ(found.size(), scanned.size()) << eventName(kind);
        for (std::size_t k = 0; k < found.size(); ++k) {
          EXPECT_NEAR(found[k], scanned[k], 2.0 * kSecond) << eventName(kind);
        }
      }
    }
  }
}

TEST(Moon, RiseAndSetFoundByTheSearchAsByATenSecondScan) {
  const Site site = siteAt(64.8, -147.7);
  Viewpoint view = sky::siteViewpoint(site);
  for (int month = 1; month <= 12; ++month) {
    const Interval night = nightOf(civilDayOf(2024, month, 3 * month), site);
    const auto moonAltitude = [&](double t) {
      return sky::moonAt(sky::skyFrameAt(view, nightInstant(t)), view.moon).horizontal.geometricAltitudeRad * ERFA_DR2D;
    };
    const Samples samples = sampleFunction(moonAltitude, night.start.days, night.end.days);
    const auto found = crossings(samples, moonAltitude, 0.125, night.start.days, night.end.days,
                                 extrema(samples, moonAltitude, 1.0), extrema(samples, moonAltitude, -1.0));
    std::vector<double> scanned, times;
    double previous = moonAltitude(night.start.days);
    for (double t = night.start.days + 10.0 / 86400.0; t <= night.end.days; t += 10.0 / 86400.0) {
      const double v = moonAltitude(t);
      if ((v >= 0.125) != (previous >= 0.125)) scanned.push_back(t - 5.0 / 86400.0);
      previous = v;
    }
    for (const Crossing& c : found) times.push_back(c.time);
    expectSameTimes(times, scanned, "moon");
  }
}

// The night an instant falls in turns at local mean noon: 10:54:31 UT at
// 16.37° E, 20:00 UT at 120° W, 0:00 UT at 180° E and 24:00 UT at 180° W.
TEST(Night, TheNightOfAnInstantTurnsAtLocalMeanNoon) {
  const struct {
    double longitudeDeg;
    int hour, minute;
    double nightDate;  // days from 2000 January 1
  } cases[] = {
      {16.37, 10, 50, 8825.0}, {16.37, 10, 59, 8826.0}, {-120.0, 19, 55, 8825.0},
      {-120.0, 20, 5, 8826.0}, {180.0, 0, 5, 8826.0},   {-180.0, 23, 55, 8825.0},
  };
  const double march1 = daysOfDate(2024, 3, 1);  // 8826
  for (const auto& c : cases) {
    const Instant at = nightInstant(march1 + (c.hour * 60.0 + c.minute) / 1440.0);
    EXPECT_EQ(nightDateOf(at, siteAt(48.0, c.longitudeDeg)).days, c.nightDate) << c.longitudeDeg << " " << c.hour;
  }
  // Each instant gets its own night's best altitude: two in one night the same.
  const Site site = siteAt(52.0, 13.4);
  const Instant evening = nightInstant(daysOfDate(2020, 7, 20) + 0.8);
  const Instant morning = nightInstant(daysOfDate(2020, 7, 21) + 0.1);
  const Instant next = nightInstant(daysOfDate(2020, 7, 21) + 0.8);
  const std::vector<std::optional<double>> best =
      bestAltitudeOfEachNight(site, kNeowise, {evening, morning, next}, NightSettings{});
  ASSERT_TRUE(best[0] && best[2]);
  EXPECT_EQ(best[0], best[1]);
  EXPECT_NE(best[0], best[2]);
}

TEST(Night, WhatDoesNotHappen) {
  struct Case {
    double latitudeDeg;
    int year, month, day;
    const CometBody* comet;
    LevelState sun, civil, astronomical, comet_;
    bool reaches, windows;
  };
  const Case cases[] = {
      // Polar day: the Sun never sets, so no window although the comet is up.
      {78.2, 2020, 6, 21, &kNeowise, LevelState::alwaysAbove, LevelState::alwaysAbove, LevelState::alwaysAbove,
       LevelState::alwaysAbove, true, false},
      // Polar night: the Sun never rises nor reaches -6°; darkness comes
      // and goes; the comet circles the pole.
      {78.2, 2023, 12, 22, &kPonsBrooks, LevelState::alwaysBelow, LevelState::alwaysBelow, LevelState::crosses,
       LevelState::alwaysAbove, true, true},
      // Summer at 60° N: no astronomical darkness, nor even nautical: no
      // window although the comet is circumpolar.
      {60.0, 2020, 7, 20, &kNeowise, LevelState::crosses, LevelState::crosses, LevelState::alwaysAbove,
       LevelState::alwaysAbove, true, false},
      // The same night at 60° S: the comet never rises.
      {-60.0, 2020, 7, 20, &kNeowise, LevelState::crosses, LevelState::crosses, LevelState::crosses,
       LevelState::alwaysBelow, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.latitudeDeg);
    const Site site = siteAt(c.latitudeDeg, 10.0);
    Viewpoint view = sky::siteViewpoint(site);
    NightSky nightSky = prepareNightSky(view, nightOf(civilDayOf(c.year, c.month, c.day), site), NightSettings{});
    const NightReport report = computeNight(nightSky, *c.comet);
    EXPECT_EQ(report.sunHorizon, c.sun);
    EXPECT_EQ(report.civil, c.civil);
    EXPECT_EQ(report.astronomical, c.astronomical);
    EXPECT_EQ(report.cometHorizon, c.comet_);
    EXPECT_EQ(report.reachesMinAltitude, c.reaches);
    EXPECT_EQ(!report.windows.empty(), c.windows);
    EXPECT_EQ(observingWindows(nightSky, *c.comet).size(), report.windows.size());
  }
}

}  // namespace
}  // namespace cometpos::night

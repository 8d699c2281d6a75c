// The night's events against the program's own altitudes scanned every 10 s,
// the Sun's and the Moon's places against ERFA's high-level routines
// (eraAtco13), the Moon's phase against Meeus's formula, and the words for
// polar days and nights and for comets that never rise or never set.
#include <gtest/gtest.h>

#include <erfa.h>
#include <erfam.h>

#include <cmath>
#include <vector>

#include "night/night.h"
#include "observer/refraction.h"

namespace cometpos::night {
namespace {

Site siteAt(double latitudeDeg, double longitudeDeg, double heightM = 0.0) {
  return Site{latitudeDeg * ERFA_DD2R, longitudeDeg * ERFA_DD2R, heightM, "", ""};
}

double daysOfDate(int year, int month, int day) {
  double djm0 = 0.0, djm = 0.0;
  eraCal2jd(year, month, day, &djm0, &djm);
  return djm0 + djm - kDayZeroJd;
}

CometBody cometOf(int year, int month, double day, double q, double e, double peri, double node, double incl,
                  double h, double n) {
  precise::EclipticJ2000Elements elements;
  double djm0 = 0.0, djm = 0.0;
  eraCal2jd(year, month, static_cast<int>(day), &djm0, &djm);
  elements.perihelionTt = {djm0, djm + (day - std::floor(day))};
  elements.q = q;
  elements.e = e;
  elements.argPerihelionDeg = peri;
  elements.ascendingNodeDeg = node;
  elements.inclinationDeg = incl;
  return CometBody{precise::prepareOrbit(elements), h, n};
}

// C/2020 F3 (NEOWISE), C/2023 A3 (Tsuchinshan-ATLAS) and 12P/Pons-Brooks as
// the MPC's file gives them.
const CometBody kNeowise = cometOf(2020, 7, 4.4061, 0.294606, 0.999241, 37.3860, 61.0972, 129.1538, 7.5, 5.2);
const CometBody kTsuchinshan = cometOf(2024, 9, 27.7408, 0.391411, 1.000091, 308.4937, 21.5594, 139.1105, 8.0, 3.2);
const CometBody kPonsBrooks = cometOf(2024, 4, 21.1247, 0.780788, 0.954566, 198.9883, 255.8559, 74.1918, 5.0, 6.0);

double apparent(double geometricDeg) { return geometricDeg + refractionRad(geometricDeg * ERFA_DD2R) * ERFA_DR2D; }

// A 10-second scan of the night.
struct Scan {
  std::vector<double> t, sun, comet;
};

Scan scanNight(SkySite& site, const CometBody& comet, Interval night) {
  Scan scan;
  for (double t = night.start; t <= night.end; t += 10.0 / 86400.0) {
    const SkyFrame frame = skyFrameAt(site, nightInstant(t));
    const auto place = cometAt(frame, comet);
    scan.t.push_back(t);
    scan.sun.push_back(sunAt(frame).geometricAltitudeRad * ERFA_DR2D);
    scan.comet.push_back(place ? place->horizontal.geometricAltitudeRad * ERFA_DR2D : -90.0);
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
    SkySite sky = makeSkySite(site);
    NightSky nightSky = prepareNightSky(sky, nightOf(daysOfDate(c.year, c.month, c.day), site), NightSettings{});
    const NightReport report = computeNight(nightSky, *c.comet);
    SkySite scanSite = makeSkySite(site);
    const Scan scan = scanNight(scanSite, *c.comet, report.night);
    const struct {
      double level;
      EventKind dusk, dawn;
    } sunLevels[] = {{kSunriseAltitudeDeg, EventKind::sunset, EventKind::sunrise},
                     {kCivilTwilightDeg, EventKind::civilDusk, EventKind::civilDawn},
                     {kNauticalTwilightDeg, EventKind::nauticalDusk, EventKind::nauticalDawn},
                     {kAstronomicalTwilightDeg, EventKind::astronomicalDusk, EventKind::astronomicalDawn}};
    for (const auto& level : sunLevels) {
      expectSameTimes(eventTimes(report, level.dusk), scannedCrossings(scan, scan.sun, level.level, false),
                      eventName(level.dusk).data());
      expectSameTimes(eventTimes(report, level.dawn), scannedCrossings(scan, scan.sun, level.level, true),
                      eventName(level.dawn).data());
    }
    expectSameTimes(eventTimes(report, EventKind::cometRise),
                    scannedCrossings(scan, scan.comet, kCometRiseAltitudeDeg, true), "comet_rise");
    expectSameTimes(eventTimes(report, EventKind::cometSet),
                    scannedCrossings(scan, scan.comet, kCometRiseAltitudeDeg, false), "comet_set");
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
    if (inside) ends.push_back(report.night.end);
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

// The instant of a UT1 day count as eraAtco13 takes it: UTC and a UT1 - UTC
// chosen so that its TT and UT1 are the program's.
struct ErfaInstant {
  double utc1, utc2, dut1;
  double tt1, tt2;
};

ErfaInstant erfaInstant(const Instant& instant) {
  int iy, im, id;
  double fd;
  eraJd2cal(instant.ut1.jd1, instant.ut1.jd2, &iy, &im, &id, &fd);
  double dat = 0.0;
  eraDat(iy, im, id, fd, &dat);
  const double deltaT = ((instant.tt.jd1 - instant.ut1.jd1) + (instant.tt.jd2 - instant.ut1.jd2)) * 86400.0;
  const double dut1 = dat + 32.184 - deltaT;
  return {instant.ut1.jd1, instant.ut1.jd2 - dut1 / 86400.0, dut1, instant.tt.jd1, instant.tt.jd2};
}

// The site's GCRS position, AU, from the terrestrial-to-celestial matrix.
void siteGcrsAu(const Site& site, const Instant& t, double gcrs[3]) {
  double itrs[3], c2t[3][3];
  eraGd2gc(ERFA_WGS84, site.longitudeEastRad, site.latitudeRad, site.heightM, itrs);
  eraC2t06a(t.tt.jd1, t.tt.jd2, t.ut1.jd1, t.ut1.jd2, 0.0, 0.0, c2t);
  eraTrxp(c2t, itrs, gcrs);
  for (int i = 0; i < 3; ++i) gcrs[i] /= ERFA_DAU;
}

// eraAtco13's observed azimuth and geometric altitude (no refraction) of an
// astrometric direction from the site.
void erfaObserved(const Site& site, const ErfaInstant& t, const double direction[3], double* azimuth,
                  double* altitude) {
  double ra = 0.0, dec = 0.0;
  eraC2s(const_cast<double*>(direction), &ra, &dec);
  double aob, zob, hob, dob, rob, eo;
  eraAtco13(eraAnp(ra), dec, 0.0, 0.0, 0.0, 0.0, t.utc1, t.utc2, t.dut1, site.longitudeEastRad, site.latitudeRad,
            site.heightM, 0.0, 0.0, 0.0, 0.0, 0.0, 0.5, &aob, &zob, &hob, &dob, &rob, &eo);
  *azimuth = aob;
  *altitude = ERFA_DPI / 2.0 - zob;
}

TEST(Night, SunEventsAtTheirAltitudesByErfa) {
  for (const NightCase& c : kNightCases) {
    if (c.year != 2020 && c.year != 2024) continue;
    const Site site = siteAt(c.latitudeDeg, c.longitudeDeg);
    SkySite sky = makeSkySite(site);
    NightSky nightSky = prepareNightSky(sky, nightOf(daysOfDate(c.year, c.month, c.day), site), NightSettings{});
    const NightReport report = computeNight(nightSky, *c.comet);
    for (const NightEvent& e : report.events) {
      const double level[] = {kSunriseAltitudeDeg,       kCivilTwilightDeg,         kNauticalTwilightDeg,
                              kAstronomicalTwilightDeg,  kAstronomicalTwilightDeg,  kNauticalTwilightDeg,
                              kCivilTwilightDeg,         kSunriseAltitudeDeg};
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

TEST(Moon, TopocentricPlaceWithinAnArcsecondOfErfaAndPhaseOfMeeus) {
  const Site sites[] = {siteAt(52.0, 13.4, 40.0), siteAt(-33.9, 18.4, 10.0), siteAt(0.0, -78.5, 2800.0),
                        siteAt(78.2, 15.6, 500.0), siteAt(-70.0, 2.0, 0.0)};
  double worstArcsec = 0.0, worstFraction = 0.0;
  for (const Site& site : sites) {
    SkySite sky = makeSkySite(site);
    for (double t = daysOfDate(2020, 1, 1); t < daysOfDate(2025, 1, 1); t += 29.3 + 0.37) {
      const Instant instant = nightInstant(t);
      const SkyFrame frame = skyFrameAt(sky, instant);
      const MoonPlace moon = moonAt(frame);
      const ErfaInstant et = erfaInstant(instant);
      double siteAu[3], pvh[2][3], pvb[2][3];
      siteGcrsAu(site, instant, siteAu);
      eraEpv00(et.tt1, et.tt2, pvh, pvb);
      // The Moon where the light left it: both the Moon and the Earth at t - tau.
      double p[3] = {}, tau = 0.0;
      for (int round = 0; round < 3; ++round) {
        double moonThen[2][3], h[2][3], bThen[2][3];
        eraMoon98(et.tt1, et.tt2 - tau, moonThen);
        eraEpv00(et.tt1, et.tt2 - tau, h, bThen);
        for (int i = 0; i < 3; ++i) p[i] = bThen[0][i] + moonThen[0][i] - pvb[0][i] - siteAu[i];
        tau = eraPm(p) * ERFA_AULT / ERFA_DAYSEC;
      }
      double azimuth = 0.0, altitude = 0.0;
      erfaObserved(site, et, p, &azimuth, &altitude);
      const double dAz = eraAnpm(moon.horizontal.azimuthRad - azimuth) * std::cos(altitude);
      const double dAlt = moon.horizontal.geometricAltitudeRad - altitude;
      worstArcsec = std::max(worstArcsec, std::hypot(dAz, dAlt) / ERFA_DAS2R);
      // Meeus (Astronomical Algorithms, ch. 48): the phase angle from the
      // elongation psi, the Moon's distance and the Sun's, seen from the site.
      double moonNow[2][3], sun[3];
      eraMoon98(et.tt1, et.tt2, moonNow);
      double m[3];
      for (int i = 0; i < 3; ++i) {
        m[i] = moonNow[0][i] - siteAu[i];
        sun[i] = -(pvh[0][i] + siteAu[i]);
      }
      const double psi = eraSepp(m, sun);
      const double i = std::atan2(eraPm(sun) * std::sin(psi), eraPm(m) - eraPm(sun) * std::cos(psi));
      worstFraction = std::max(worstFraction, std::fabs(moon.illuminatedFraction - (1.0 + std::cos(i)) / 2.0));
    }
  }
  EXPECT_LT(worstArcsec, 1.0);
  EXPECT_LT(worstFraction, 0.005);
}

// The Moon's evaluator against direct calls of eraMoon98: within 2 m (a
// thousandth of an arcsecond) and 1 cm/s at every minute of two days, and
// direct at a step of a day.
TEST(Moon, EvaluatorAgreesWithDirectCalls) {
  MoonEphemeris ephemeris;
  double worstPosition = 0.0, worstVelocity = 0.0;
  for (int minute = 0; minute <= 2 * 1440; ++minute) {
    const TwoPartJd tt{2460400.5, minute / 1440.0 + 0.000123};
    double got[2][3], direct[2][3];
    moonGeocentric(ephemeris, tt, got);
    eraMoon98(tt.jd1, tt.jd2, direct);
    for (int i = 0; i < 3; ++i) {
      worstPosition = std::max(worstPosition, std::fabs(got[0][i] - direct[0][i]));
      worstVelocity = std::max(worstVelocity, std::fabs(got[1][i] - direct[1][i]));
    }
  }
  EXPECT_LT(worstPosition * ERFA_DAU, 2.0);              // metres: 0.001"
  EXPECT_LT(worstVelocity * ERFA_DAU / 86400.0, 1e-2);  // metres a second
  for (int day = 0; day < 5; ++day) {
    const TwoPartJd tt{2460400.5, day * 1.0};
    double got[2][3], direct[2][3];
    moonGeocentric(ephemeris, tt, got);
    eraMoon98(tt.jd1, tt.jd2, direct);
    EXPECT_EQ(got[0][0], direct[0][0]);
  }
}

TEST(Moon, RiseAndSetFoundByTheSearchAsByATenSecondScan) {
  const Site site = siteAt(64.8, -147.7);
  SkySite sky = makeSkySite(site);
  for (int month = 1; month <= 12; ++month) {
    const Interval night = nightOf(daysOfDate(2024, month, 3 * month), site);
    const auto moonAltitude = [&](double t) { return moonAt(skyFrameAt(sky, nightInstant(t))).horizontal.geometricAltitudeRad * ERFA_DR2D; };
    const Samples samples = sampleFunction(moonAltitude, night.start, night.end);
    const auto found = crossings(samples, moonAltitude, 0.125, night.start, night.end,
                                 extrema(samples, moonAltitude, 1.0), extrema(samples, moonAltitude, -1.0));
    std::vector<double> scanned, times;
    double previous = moonAltitude(night.start);
    for (double t = night.start + 10.0 / 86400.0; t <= night.end; t += 10.0 / 86400.0) {
      const double v = moonAltitude(t);
      if ((v >= 0.125) != (previous >= 0.125)) scanned.push_back(t - 5.0 / 86400.0);
      previous = v;
    }
    for (const Crossing& c : found) times.push_back(c.time);
    expectSameTimes(times, scanned, "moon");
  }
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
    SkySite sky = makeSkySite(site);
    NightSky nightSky = prepareNightSky(sky, nightOf(daysOfDate(c.year, c.month, c.day), site), NightSettings{});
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

// The sky room's Moon: its topocentric place against ERFA's high-level
// routines (eraAtco13 on eraMoon98's Moon), its phase against Meeus's
// formula, and its evaluator against direct calls of eraMoon98, the one
// path the tables' rows and the night's moments take.
#include <gtest/gtest.h>

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <cmath>

#include "sky/sky.h"
#include "tests/observer/site_at.h"
#include "tests/sky/erfa_observer.h"
#include "timescale/delta_t.h"

namespace cometpos::sky {
namespace {

using testing::erfaInstant;
using testing::ErfaInstant;
using testing::erfaObserved;
using testing::siteAt;
using testing::siteGcrsAu;

// Days from 2000 January 1 of a calendar date.
double daysOfDate(int year, int month, int day) {
  double djm0 = 0.0, djm = 0.0;
  eraCal2jd(year, month, day, &djm0, &djm);
  return djm0 + djm - kDayZeroJd;
}

TEST(Moon, TopocentricPlaceWithinAnArcsecondOfErfaAndPhaseOfMeeus) {
  const Site sites[] = {siteAt(52.0, 13.4, 40.0), siteAt(-33.9, 18.4, 10.0), siteAt(0.0, -78.5, 2800.0),
                        siteAt(78.2, 15.6, 500.0), siteAt(-70.0, 2.0, 0.0)};
  double worstArcsec = 0.0, worstFraction = 0.0;
  for (const Site& site : sites) {
    Viewpoint view = siteViewpoint(site);
    for (double t = daysOfDate(2020, 1, 1); t < daysOfDate(2025, 1, 1); t += 29.3 + 0.37) {
      const Instant instant = instantOfDays(t, TimeScale::ut1);
      const SkyFrame frame = skyFrameAt(view, instant);
      const MoonPlace moon = moonAt(frame, view.moon);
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

}  // namespace
}  // namespace cometpos::sky

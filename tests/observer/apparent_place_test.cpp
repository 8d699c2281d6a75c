// The apparent place of date and the hour angle against ERFA's high-level
// routines (eraAtci13, eraAtco13), and against JPL's Horizons for 1 Ceres.
#include <gtest/gtest.h>

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "observer/apparent_place.h"
#include "tests/observer/site_at.h"

namespace cometpos {
namespace {

constexpr double kArcsec = ERFA_DAS2R;

using testing::frameAt;
using testing::instantOfUtc;
using testing::siteAt;

// The separation of two places, radians.
double separation(const ApparentPlace& p, double ra, double dec) { return eraSeps(p.raRad, p.decRad, ra, dec); }

// Directions over the sky, the poles' neighbourhood and RA 0 included (ICRS, degrees).
constexpr double kDirections[][2] = {{0.0, 0.0},     {359.999, 12.0}, {45.0, 60.0},  {101.3, -16.7},
                                     {160.0, 89.5},  {213.9, 19.2},   {300.0, -60.0}, {350.0, -89.0}};
// UTC Julian dates 1900-2100; each starts a run of rows a minute and then a day apart.
constexpr double kUtcDates[] = {2415020.3, 2433282.71, 2441317.5, 2451545.123, 2460310.9, 2469807.42, 2488069.66};

GeocentricFrame geocentricFrameAt(CelestialPoleCache& cache, TwoPartJd tt) {
  double pvh[2][3], pvb[2][3];
  eraEpv00(tt.jd1, tt.jd2, pvh, pvb);
  return prepareGeocentricFrame(cache, tt, pvb, pvh[0]);
}

TEST(ApparentPlace, GeocentricAgreesWithEraAtci13AndTheEquationOfTheOrigins) {
  double worst = 0.0;
  for (double utc : kUtcDates) {
    CelestialPoleCache cache;
    for (int row = 0; row < 6; ++row) {
      const TwoPartJd tt = instantOfUtc(utc, row < 3 ? row / 1440.0 : row - 2.0, 0.0).tt;
      const GeocentricFrame frame = geocentricFrameAt(cache, tt);
      for (const auto& d : kDirections) {
        double ri, di, eo;
        eraAtci13(d[0] * ERFA_DD2R, d[1] * ERFA_DD2R, 0.0, 0.0, 0.0, 0.0, tt.jd1, tt.jd2, &ri, &di, &eo);
        const ApparentPlace place = apparentPlace(frame, d[0] * ERFA_DD2R, d[1] * ERFA_DD2R);
        const double off = separation(place, ri - eo, di);
        worst = std::max(worst, off);
        EXPECT_LT(off, 0.05 * kArcsec) << utc << " " << row << " " << d[0] << " " << d[1];
        EXPECT_GE(place.raRad, 0.0);
        EXPECT_LT(place.raRad, ERFA_D2PI);
      }
    }
  }
  std::printf("geocentric apparent place: worst %.2f mas from eraAtci13\n", worst / kArcsec * 1000.0);
}

TEST(ApparentPlace, TopocentricAndHourAngleAgreeWithEraAtco13WithoutRefraction) {
  struct SiteCase {
    double latitudeDeg, longitudeDeg, heightM;
  };
  const SiteCase sites[] = {{-33.9, -179.9, 10.0}, {0.0, 179.99, 0.0}, {48.2, 16.4, 200.0}, {78.2, 15.6, 500.0},
                            {19.8, -155.5, 4200.0}};
  double worstPlace = 0.0, worstHourAngle = 0.0;
  for (const auto& sc : sites) {
    const Site site = siteAt(sc.latitudeDeg, sc.longitudeDeg, sc.heightM);
    for (double utc : kUtcDates) {
      ObserverCache cache = makeObserverCache(site);
      for (int row = 0; row < 4; ++row) {
        const double dut1 = -0.2;
        const double utc2 = row < 2 ? row / 1440.0 : row * 0.37;
        const ObserverFrame frame = frameAt(cache, instantOfUtc(utc, utc2, dut1));
        for (const auto& d : kDirections) {
          const double rc = d[0] * ERFA_DD2R, dc = d[1] * ERFA_DD2R;
          double aob, zob, hob, dob, rob, eo;
          eraAtco13(rc, dc, 0.0, 0.0, 0.0, 0.0, utc, utc2, dut1, site.longitudeEastRad, site.latitudeRad,
                    site.heightM, 0.0, 0.0, 0.0, 10.0, 0.5, 0.55, &aob, &zob, &hob, &dob, &rob, &eo);
          const ApparentPlace place = apparentPlace(frame, rc, dc);
          const std::string what = std::to_string(sc.latitudeDeg) + " " + std::to_string(utc) + " " +
                                   std::to_string(row) + " " + std::to_string(d[0]);
          // The same through the observed place's chain, to the last bit.
          const ApparentPlace observed = apparentPlace(frame, observedPlace(frame, rc, dc));
          EXPECT_EQ(observed.raRad, place.raRad) << what;
          EXPECT_EQ(observed.decRad, place.decRad) << what;
          const double off = separation(place, rob - eo, dob);
          EXPECT_LT(off, 0.05 * kArcsec) << what;
          worstPlace = std::max(worstPlace, off);
          const double hours = hourAngleHours(frame, place);
          const double seconds = std::fabs(std::remainder(hours - hob * 12.0 / ERFA_DPI, 24.0)) * 3600.0;
          EXPECT_LT(seconds, 0.1) << what;
          worstHourAngle = std::max(worstHourAngle, seconds);
          EXPECT_GE(hours, -12.0);
          EXPECT_LE(hours, 12.0);
        }
      }
    }
  }
  std::printf("topocentric apparent place: worst %.2f mas, hour angle %.3f ms from eraAtco13\n",
              worstPlace / kArcsec * 1000.0, worstHourAngle * 1000.0);
}

TEST(ApparentPlace, HourAngleSignAndRange) {
  // A place on the meridian has hour angle 0; one 6 h west of it +6 h; one
  // just east of the opposite meridian -12 h or so.
  const Site site = siteAt(48.2, 16.4, 200.0);
  ObserverCache cache = makeObserverCache(site);
  const ObserverFrame frame = frameAt(cache, instantOfUtc(2460310.9, 0.0, 0.0));
  const double last = frame.astrom.eral - frame.equationOfOriginsRad;
  const struct {
    double offsetHours, hours;
  } cases[] = {{0.0, 0.0}, {-6.0, 6.0}, {6.0, -6.0}, {11.99, -11.99}, {-11.99, 11.99}};
  for (const auto& c : cases) {
    const ApparentPlace place{eraAnp(last + c.offsetHours * ERFA_DPI / 12.0), 0.3};
    EXPECT_NEAR(hourAngleHours(frame, place), c.hours, 1e-9) << c.offsetHours;
  }
}

TEST(ApparentPlace, AgreesWithHorizonsForCeres) {
  // JPL's Horizons for 1 Ceres from the Earth's centre at 2000-01-01 00:00
  // UTC: its astrometric place (ICRF, 188.70280, 9.09829 degrees) to its
  // apparent place of date (188.69904, 9.09876), IAU 1976/1980 with an
  // equinox 53 mas from the IAU 2006/2000A one, all to 1e-5 degree (0.036").
  const TwoPartJd tt = instantOfUtc(2451544.5, 0.0, 0.0).tt;
  CelestialPoleCache cache;
  const GeocentricFrame frame = geocentricFrameAt(cache, tt);
  const ApparentPlace place = apparentPlace(frame, 188.70280 * ERFA_DD2R, 9.09829 * ERFA_DD2R);
  EXPECT_NEAR(place.raRad * ERFA_DR2D, 188.69904, 0.2 / 3600.0 / std::cos(place.decRad));
  EXPECT_NEAR(place.decRad * ERFA_DR2D, 9.09876, 0.2 / 3600.0);
  std::printf("Ceres apparent: RA %.6f Dec %.6f\n", place.raRad * ERFA_DR2D, place.decRad * ERFA_DR2D);
}

}  // namespace
}  // namespace cometpos

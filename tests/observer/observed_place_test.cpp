// The site's GCRS place and the observed place against ERFA's high-level
// routines (eraC2t06a, eraAtco13), refraction and airmass against published
// values.
#include <gtest/gtest.h>

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <cmath>

#include "observer/observed_place.h"
#include "observer/refraction.h"
#include "tests/observer/site_at.h"

namespace cometpos {
namespace {

constexpr double kDegree = ERFA_DD2R;
constexpr double kArcsec = ERFA_DAS2R;
constexpr double kArcmin = 60.0 * ERFA_DAS2R;

using testing::frameAt;
using testing::instantOfUtc;
using testing::siteAt;

// The site in the GCRS from the terrestrial-to-celestial matrix, metres.
void referenceSiteGcrsM(const Site& site, const Instant& t, double gcrs[3]) {
  double itrs[3], c2t[3][3];
  // Geodetic latitude, longitude and height to Earth-fixed x, y, z in metres.
  eraGd2gc(ERFA_WGS84, site.longitudeEastRad, site.latitudeRad, site.heightM, itrs);
  // The two zeros are the polar motion, left out here.
  eraC2t06a(t.tt.jd1, t.tt.jd2, t.ut1.jd1, t.ut1.jd2, 0.0, 0.0, c2t);
  // The matrix turns celestial into terrestrial coordinates. Being a rotation, its transpose is
  // its inverse, hence the product with the transpose.
  eraTrxp(c2t, itrs, gcrs);
}

struct SiteCase {
  double latitudeDeg, longitudeDeg, heightM;
};
// Sites within 0.1 degree of both poles, on the equator and close to either side of the 180 degree
// meridian, where a slip in longitude or azimuth would show.
constexpr SiteCase kSites[] = {
    {-89.9, 179.9, 2835.0}, {-33.9, -179.9, 10.0}, {0.0, 179.99, 0.0},   {51.5, -0.1, 45.0},
    {78.2, 15.6, 500.0},    {89.9, -179.99, 0.0},  {19.8, -155.5, 4200.0}, {-24.6, -70.4, 2635.0},
};
// UTC Julian dates 1900-2100 (eraDat, and so eraAtco13, warns outside
// 1960-now but computes).
constexpr double kUtcDates[] = {2415020.3, 2433282.71, 2441317.5, 2451545.123, 2460310.9, 2469807.42, 2488069.66};

TEST(SiteGcrs, AgreesWithTheCelestialToTerrestrialMatrix) {
  for (const auto& sc : kSites) {
    const Site site = siteAt(sc.latitudeDeg, sc.longitudeDeg, sc.heightM);
    // One cache serves all dates of a site, so it must cope with jumps of years between calls.
    ObserverCache cache = makeObserverCache(site);
    for (double utc : kUtcDates) {
      // UT1 is set 0.3 s off UTC so that mixing up the two shows: the equator turns about 465 m/s,
      // which makes some 140 m.
      const Instant t = instantOfUtc(utc, 0.0, 0.3);
      double reference[3];
      referenceSiteGcrsM(site, t, reference);
      const SiteState exact = siteGcrs(site, t);
      const CelestialPole pole = celestialPole(cache.pole, t.tt);
      const SiteState cached = siteGcrs(site, t, pole);
      double exactM[3], cachedM[3];
      for (int i = 0; i < 3; ++i) {
        exactM[i] = exact.positionAu[i] * ERFA_DAU - reference[i];
        cachedM[i] = cached.positionAu[i] * ERFA_DAU - reference[i];
      }
      // The bounds differ because the second position uses the cached pole: 0.02 m at the Earth's
      // surface is about 0.6 mas seen from the centre, 1 m about 32 mas.
      EXPECT_LT(eraPm(exactM), 0.02) << sc.latitudeDeg << " " << utc;
      EXPECT_LT(eraPm(cachedM), 1.0) << sc.latitudeDeg << " " << utc;
      // The velocity against the reference's change over +-10 s of UT1.
      double before[3], after[3], velocity[3];
      // Only UT1 is shifted and TT stays, so the pole is the same in both positions and the
      // difference holds the Earth's rotation alone. Over 10 s either way the curvature of the
      // path costs about 0.00004 m/s, well inside the bound of 0.001.
      Instant tb = t, ta = t;
      tb.ut1.jd2 -= 10.0 / 86400.0;
      ta.ut1.jd2 += 10.0 / 86400.0;
      referenceSiteGcrsM(site, tb, before);
      referenceSiteGcrsM(site, ta, after);
      for (int i = 0; i < 3; ++i) {
        velocity[i] = exact.velocityAuPerDay[i] * ERFA_DAU / 86400.0 - (after[i] - before[i]) / 20.0;
      }
      EXPECT_LT(eraPm(velocity), 1e-3) << sc.latitudeDeg << " " << utc;  // m/s
    }
  }
}

TEST(CelestialPoleCache, WithinAFewMilliarcsecondsOfIau2006_2000A) {
  // Runs of rows a minute, an hour and 1.3 days apart at dates 1900-2100.
  const double steps[] = {1.0 / 1440.0, 1.0 / 24.0, 1.3};
  double worstEo = 0.0;
  // Nine starts a quarter of a century apart; 9131.25 is exact in binary, so the sum reaches 36525
  // and the last start is included.
  for (double start = -36525.0; start <= 36525.0; start += 9131.25) {
    for (double step : steps) {
      // A fresh cache for each run, which then spans from 39 minutes up to 50.7 days.
      CelestialPoleCache cache;
      double worstXy = 0.0, worstS = 0.0;
      for (int row = 0; row < 40; ++row) {
        const TwoPartJd tt{2451545.0, start + 0.123 + step * row};
        const CelestialPole exact = celestialPole(tt);
        double x, y, s;
        eraXys06a(tt.jd1, tt.jd2, &x, &y, &s);
        // Bit for bit, so the uncached pole has to come from the same ERFA series with the same
        // split of the date. That makes it a fit reference for the cached one.
        EXPECT_EQ(exact.x, x);
        EXPECT_EQ(exact.y, y);
        EXPECT_EQ(exact.s, s);
        EXPECT_EQ(exact.eo, eraEo06a(tt.jd1, tt.jd2));
        const CelestialPole cached = celestialPole(cache, tt);
        worstXy = std::max({worstXy, std::fabs(cached.x - exact.x), std::fabs(cached.y - exact.y)});
        worstS = std::max(worstS, std::fabs(cached.s - exact.s));
        // Kept over all runs and checked once after the loops, unlike the other two maxima, which
        // start again with each cache.
        worstEo = std::max(worstEo, std::fabs(cached.eo - exact.eo));
      }
      EXPECT_LT(worstXy, 0.004 * kArcsec) << start << " " << step;
      EXPECT_LT(worstS, 0.0002 * kArcsec) << start << " " << step;
    }
  }
  EXPECT_LT(worstEo, 0.010 * kArcsec);
  // Goes into the test report, so the margin can be read even when the test passes.
  RecordProperty("worst_eo_mas", std::to_string(worstEo / kArcsec * 1000.0));
}

// Star-like directions spread over the sky (ICRS, degrees).
constexpr double kDirections[][2] = {{0.0, 0.0},    {45.0, 60.0},  {101.3, -16.7}, {160.0, 89.5},
                                     {213.9, 19.2}, {279.2, 38.8}, {300.0, -60.0}, {350.0, -89.0}};

TEST(ObservedPlace, AgreesWithEraAtco13) {
  double worst = 0.0;
  for (const auto& sc : kSites) {
    const Site site = siteAt(sc.latitudeDeg, sc.longitudeDeg, sc.heightM);
    ObserverCache cache = makeObserverCache(site);
    for (double utc : kUtcDates) {
      const double dut1 = -0.2;
      // The same UTC and dut1 go to eraAtco13 below; both sides must describe one instant.
      const Instant t = instantOfUtc(utc, 0.0, dut1);
      double pvh[2][3], pvb[2][3];
      eraEpv00(t.tt.jd1, t.tt.jd2, pvh, pvb);
      const ObserverFrame frame = prepareObserverFrame(cache, t, pvb, pvh[0]);
      double siteM[3], siteError[3];
      referenceSiteGcrsM(site, t, siteM);
      // The frame's own site is checked first, so that a wrong position is told apart from a wrong
      // direction.
      for (int i = 0; i < 3; ++i) siteError[i] = frame.site.positionAu[i] * ERFA_DAU - siteM[i];
      EXPECT_LT(eraPm(siteError), 1.0) << sc.latitudeDeg << " " << utc << " frame's site";
      for (const auto& d : kDirections) {
        const double rc = d[0] * kDegree, dc = d[1] * kDegree;
        double aob, zob, hob, dob, rob, eo;
        // Proper motion, parallax and radial velocity are zero, and so is the pressure, which
        // switches refraction off. The zenith distance is therefore geometric, and the
        // temperature, humidity and wavelength that follow have no effect.
        eraAtco13(rc, dc, 0.0, 0.0, 0.0, 0.0, utc, 0.0, dut1, site.longitudeEastRad, site.latitudeRad, site.heightM,
                  0.0, 0.0, 0.0, 10.0, 0.5, 0.55, &aob, &zob, &hob, &dob, &rob, &eo);
        const HorizontalPlace place = observedPlace(frame, rc, dc);
        // The angle between the two directions, not the differences of the coordinates: azimuth
        // jumps at north and loses its meaning near the zenith. Altitude is 90 degrees less the
        // zenith distance.
        const double separation = eraSeps(place.azimuthRad, place.geometricAltitudeRad, aob, ERFA_DPI / 2.0 - zob);
        worst = std::max(worst, separation);
        EXPECT_LT(separation, 0.01 * kArcsec) << sc.latitudeDeg << " " << utc << " " << d[0];
        EXPECT_GE(place.azimuthRad, 0.0);
        EXPECT_LT(place.azimuthRad, 2.0 * ERFA_DPI);
        // Refraction is taken at the geometric altitude and then added; feeding it the apparent
        // altitude would break this equality.
        EXPECT_EQ(place.refractionRad, refractionRad(place.geometricAltitudeRad));
        EXPECT_EQ(place.apparentAltitudeRad, place.geometricAltitudeRad + place.refractionRad);
      }
      // The Sun: its direction from the site through the same reference (the
      // Sun's deflection of its own light is nil).
      double sun[3];
      // pvh[0] runs from the Sun to the Earth's centre and siteM from there to the site, so the
      // negated sum points from the site to the Sun. Metres are divided into au first.
      for (int i = 0; i < 3; ++i) sun[i] = -(pvh[0][i] + siteM[i] / ERFA_DAU);
      double rs, ds, aob, zob, hob, dob, rob, eo;
      eraC2s(sun, &rs, &ds);
      eraAtco13(rs, ds, 0.0, 0.0, 0.0, 0.0, utc, 0.0, dut1, site.longitudeEastRad, site.latitudeRad, site.heightM, 0.0,
                0.0, 0.0, 10.0, 0.5, 0.55, &aob, &zob, &hob, &dob, &rob, &eo);
      const HorizontalPlace sunPlace = observedSun(frame);
      EXPECT_LT(eraSeps(sunPlace.azimuthRad, sunPlace.geometricAltitudeRad, aob, ERFA_DPI / 2.0 - zob),
                0.01 * kArcsec)
          << sc.latitudeDeg << " " << utc << " Sun";
    }
  }
  RecordProperty("worst_separation_mas", std::to_string(worst / kArcsec * 1000.0));
}

TEST(ObservedPlace, DeflectionOnlyNearTheSun) {
  const Site site = siteAt(51.5, 0.0, 0.0);
  ObserverCache cache = makeObserverCache(site);
  const ObserverFrame frame = frameAt(cache, instantOfUtc(2460310.5, 0.0, 0.0));
  double rs, ds;
  // Seen from the Earth's centre instead of the site, a shift of at most about 9", negligible
  // against the 1 degree offset.
  double sun[3] = {-frame.earthHeliocentricAu[0], -frame.earthHeliocentricAu[1], -frame.earthHeliocentricAu[2]};
  eraC2s(sun, &rs, &ds);
  // The Sun bends a star's light by 4.07 mas (1 + cos d) / sin d, d from the Sun.
  const double offsets[][2] = {{1.0, 0.466}, {90.0, 0.00407}};
  // At 1 degree, 4.07 mas times 1.99985 / 0.01745 is 466 mas; at 90 degrees the factor is 1 and
  // 4.07 mas remain. The 15 % allowance also covers the change of the Earth's distance from the
  // Sun over the year.
  for (const auto& o : offsets) {
    // Moving in declination alone makes the offset the true distance from the Sun. The step goes
    // towards the other hemisphere, so even 90 degrees does not pass the pole.
    const double dec = ds + o[0] * kDegree * (ds > 0 ? -1.0 : 1.0);
    const HorizontalPlace with = observedPlace(frame, rs, dec, LightDeflection::sun);
    const HorizontalPlace without = observedPlace(frame, rs, dec, LightDeflection::none);
    // Geometric altitudes, so that refraction does not enter the comparison.
    const double bent = eraSeps(with.azimuthRad, with.geometricAltitudeRad, without.azimuthRad,
                                without.geometricAltitudeRad);
    EXPECT_NEAR(bent / kArcsec, o[1], 0.15 * o[1]) << o[0];
  }
}

// Bennett (1982): refraction for an apparent altitude, minutes of arc.
double bennettArcmin(double apparentDeg) { return 1.0 / std::tan((apparentDeg + 7.31 / (apparentDeg + 4.4)) * kDegree); }

TEST(Refraction, SaemundssonAgreesWithBennettAndPublishedValues) {
  // A body on the apparent horizon stands 34.5' below it.
  const double r = refractionRad(-34.5 * kArcmin);
  EXPECT_NEAR(r / kArcmin, 34.5, 0.1);
  // Saemundsson's formula inverts Bennett's within 0.1' above the apparent
  // horizon, within 1' down to -1° geometric.
  for (double h = -1.0; h <= 89.5; h += 0.05) {
    const double geometric = h * kDegree;
    const double refraction = refractionRad(geometric);
    // Bennett's formula takes the apparent altitude, so the refraction under test is added before
    // asking it.
    const double apparentDeg = (geometric + refraction) / kDegree;
    EXPECT_NEAR(refraction / kArcmin, bennettArcmin(apparentDeg), apparentDeg >= 0.0 ? 0.1 : 1.0) << h;
  }
  // Exactly zero at the zenith, not merely small.
  EXPECT_EQ(refractionRad(90.0 * kDegree), 0.0);
  // The refraction is cut off, not faded out: just above -1 degree it still exceeds 35', just
  // below it is 0. The loop's first value shows that -1 degree itself is still refracted.
  EXPECT_EQ(refractionRad(-1.01 * kDegree), 0.0);
  EXPECT_GT(refractionRad(-0.99 * kDegree), 35.0 * kArcmin);
}

TEST(Airmass, KastenYoung) {
  EXPECT_NEAR(*airmass(90.0 * kDegree), 1.0, 0.001);
  EXPECT_NEAR(*airmass(30.0 * kDegree), 1.995, 0.003);  // sec z = 2, less the curvature
  // The plain secant of the zenith distance would give 5.76 here.
  EXPECT_NEAR(*airmass(10.0 * kDegree), 5.6, 0.05);
  // The horizon itself still has a finite value, where the secant would grow without bound.
  EXPECT_NEAR(*airmass(0.0), 37.92, 0.01);
  // Below the horizon there is no value, not even 0.1' down, so callers must test the result
  // before using it.
  EXPECT_FALSE(airmass(-0.1 * kArcmin).has_value());
}

}  // namespace
}  // namespace cometpos

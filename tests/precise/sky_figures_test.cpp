// The figures of a place beyond its direction: range rates against finite
// differences of the engine's own distances, the phase angle against the
// triangle of the distances, the tails' position angles against the
// reference's vectors projected on the sky by hand, galactic coordinates at
// the points that define them; and JPL's Horizons table for 1 Ceres.
#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "precise/sky_figures.h"
#include "tests/precise/place_reference.h"

namespace cometpos::precise {
namespace {

using test::LD;
using test::Vec3L;

constexpr double kKmPerAu = ERFA_DAU / 1000.0;
constexpr double kHalfMinute = 30.0 / 86400.0;

// A site turning with the Earth: 6000 km from the axis, 2500 km north of the
// equator, GCRS axes (AU, AU/day).
struct TurningSite {
  double position[3], velocity[3];
};

TurningSite turningSiteAt(TwoPartJd tt) {
  const double omega = ERFA_D2PI * 1.00273781191135448;  // radians per day
  const double angle = omega * std::fmod(tt.jd2 + (tt.jd1 - 2451545.0), 1.0) + 0.7;
  const double radius = 6000.0 / kKmPerAu;
  return {{radius * std::cos(angle), radius * std::sin(angle), 2500.0 / kKmPerAu},
          {-omega * radius * std::sin(angle), omega * radius * std::cos(angle), 0.0}};
}

ObserverState observerAt(TwoPartJd tt, bool site) {
  if (!site) return geocentricObserver(earthAt(tt));
  const TurningSite s = turningSiteAt(tt);
  return siteObserver(earthAt(tt), s.position, s.velocity);
}

// The position angle of v on the sky at the direction d: its components
// along the local north and east, by hand.
double projectedAngleDeg(Vec3L d, Vec3L v) {
  const LD ra = std::atan2(d.y, d.x), dec = std::atan2(d.z, std::hypot(d.x, d.y));
  const Vec3L north{-std::sin(dec) * std::cos(ra), -std::sin(dec) * std::sin(ra), std::cos(dec)};
  const Vec3L east{-std::sin(ra), std::cos(ra), 0.0L};
  const LD pa = std::atan2(test::dot(v, east), test::dot(v, north)) * 180.0L / test::kPiL;
  return static_cast<double>(pa < 0.0L ? pa + 360.0L : pa);
}

double angleDifferenceDeg(double a, double b) { return std::fabs(std::remainder(a - b, 360.0)); }

struct Worst {
  double rdot = 0.0, deldot = 0.0, phase = 0.0, antisolar = 0.0, antiVelocity = 0.0;
  double lightTimeTerm = 0.0;  // the largest part of a rate that 1 - tau' makes, km/s
};

// The figures of the comet at tt against the references, into the worst.
void check(const EclipticJ2000Elements& el, TwoPartJd tt, bool site, Worst& worst) {
  const std::string what = std::to_string(el.q) + " " + std::to_string(el.e) + " at " +
                           std::to_string(tt.jd1 + tt.jd2) + (site ? " from the site" : "");
  const PreparedOrbit orbit = prepareOrbit(el);
  const ObserverState obs = observerAt(tt, site);
  const auto place = astrometricPlace(orbit, tt, obs);
  const TwoPartJd before{tt.jd1, tt.jd2 - kHalfMinute}, after{tt.jd1, tt.jd2 + kHalfMinute};
  const auto placeBefore = astrometricPlace(orbit, before, observerAt(before, site));
  const auto placeAfter = astrometricPlace(orbit, after, observerAt(after, site));
  ASSERT_TRUE(place && placeBefore && placeAfter) << what;

  // Rates: the table's own distances a minute apart.
  const RangeRates rates = rangeRates(*place, obs);
  const double rdot = (placeAfter->rAu - placeBefore->rAu) * kKmPerAu / 60.0;
  const double deldot = (placeAfter->deltaAu - placeBefore->deltaAu) * kKmPerAu / 60.0;
  EXPECT_NEAR(rates.rdotKmPerS, rdot, 0.001) << what;
  EXPECT_NEAR(rates.deldotKmPerS, deldot, 0.001) << what;
  worst.rdot = std::fmax(worst.rdot, std::fabs(rates.rdotKmPerS - rdot));
  worst.deldot = std::fmax(worst.deldot, std::fabs(rates.deldotKmPerS - deldot));
  const double tauRate = deldot / (ERFA_CMPS / 1000.0);
  worst.lightTimeTerm = std::fmax(worst.lightTimeTerm, std::fabs(rdot * tauRate));

  // The phase angle: the triangle of r, delta and the observer's distance from the Sun.
  double toSun[3];
  for (int i = 0; i < 3; ++i) toSun[i] = obs.sunBarycentricPosition[i] - obs.barycentricPosition[i];
  const double sunDistance = eraPm(toSun), r = place->rAu, delta = place->deltaAu;
  const double cosPhase = (r * r + delta * delta - sunDistance * sunDistance) / (2.0 * r * delta);
  const double phase = std::acos(std::fmax(-1.0, std::fmin(1.0, cosPhase))) * ERFA_DR2D;
  EXPECT_NEAR(phaseAngleDeg(*place), phase, 0.01) << what;
  worst.phase = std::fmax(worst.phase, std::fabs(phaseAngleDeg(*place) - phase));

  // Position angles: the reference's heliocentric position and velocity (a
  // central difference of its positions) at t - tau, projected by hand at
  // its direction.
  const test::ReferenceElements ref{el.q, el.e, el.argPerihelionDeg, el.ascendingNodeDeg, el.inclinationDeg};
  Vec3L sitePosition{0.0L, 0.0L, 0.0L};
  if (site) {
    const TurningSite s = turningSiteAt(tt);
    sitePosition = {s.position[0], s.position[1], s.position[2]};
  }
  const test::ReferencePlace refPlace = test::referencePlace(ref, el.perihelionTt, tt, sitePosition);
  const LD dt = (static_cast<LD>(tt.jd1) - el.perihelionTt.jd1) + (static_cast<LD>(tt.jd2) - el.perihelionTt.jd2) -
                refPlace.tau;
  const LD step = 1e-3L;
  const Vec3L ahead = test::referenceHeliocentric(ref, dt + step);
  const Vec3L behind = test::referenceHeliocentric(ref, dt - step);
  const Vec3L minusVelocity{-(ahead.x - behind.x), -(ahead.y - behind.y), -(ahead.z - behind.z)};
  const TailPositionAngles angles = tailPositionAngles(*place, obs);
  // Away from the line of sight, where an angle on the sky is defined.
  if (std::sin(test::angleBetween(refPlace.d, refPlace.helio)) > 1e-3L) {
    const double antisolar = projectedAngleDeg(refPlace.d, refPlace.helio);
    EXPECT_LT(angleDifferenceDeg(angles.antisolarDeg, antisolar), 0.05) << what;
    worst.antisolar = std::fmax(worst.antisolar, angleDifferenceDeg(angles.antisolarDeg, antisolar));
  }
  if (std::sin(test::angleBetween(refPlace.d, minusVelocity)) > 1e-3L) {
    const double antiVelocity = projectedAngleDeg(refPlace.d, minusVelocity);
    EXPECT_LT(angleDifferenceDeg(angles.antiVelocityDeg, antiVelocity), 0.05) << what;
    worst.antiVelocity = std::fmax(worst.antiVelocity, angleDifferenceDeg(angles.antiVelocityDeg, antiVelocity));
  }
  for (double pa : {angles.antisolarDeg, angles.antiVelocityDeg}) {
    EXPECT_GE(pa, 0.0) << what;
    EXPECT_LT(pa, 360.0) << what;
  }
}

TEST(SkyFigures, RatesPhaseAndTailAnglesOverOrbitsDatesAndObservers) {
  // Each kind of conic, q from 0.05 to 30 AU, from the Earth's centre and from a
  // turning site; with a comet passing 0.01 AU from the Earth, fast enough
  // that the rates' factor 1 - tau' matters.
  const double es[] = {0.1, 0.97, 1.0, 1.5, 4.0};
  const double qs[] = {0.05, 0.5, 1.0, 3.0, 30.0};
  const double dts[] = {-400.0, -20.0, 0.0, 3.0, 60.0, 2000.0};
  Worst worst;
  int n = 0;
  for (double e : es) {
    for (double q : qs) {
      for (double dt : dts) {
        const TwoPartJd perihelion{2433282.5, std::fmod(n * 4567.89, 36000.0)};
        const EclipticJ2000Elements el{perihelion, q, e, (n * 47) % 360 + 0.3, (n * 113) % 360 + 0.7,
                                       (n * 29) % 180 + 0.1};
        check(el, TwoPartJd{perihelion.jd1, perihelion.jd2 + dt}, n % 2 == 1, worst);
        ++n;
      }
    }
  }
  const TwoPartJd t0{2460389.5, 0.75};
  const test::CloseApproach close = test::closeApproachAt(t0);
  const EclipticJ2000Elements closeEl{t0, static_cast<double>(close.q), 0.95, static_cast<double>(close.omegaDeg),
                                      static_cast<double>(close.nodeDeg), static_cast<double>(close.incDeg)};
  for (int h = -48; h <= 48; h += 6) check(closeEl, TwoPartJd{t0.jd1, t0.jd2 + h / 24.0}, h % 12 == 0, worst);
  std::printf("worst: rdot %.1e km/s, deldot %.1e km/s, phase %.1e deg, PsAng %.1e deg, PsAMV %.1e deg; "
              "largest light-time term of a rate %.4f km/s\n",
              worst.rdot, worst.deldot, worst.phase, worst.antisolar, worst.antiVelocity, worst.lightTimeTerm);
  // The cases reach rates where leaving out 1 - tau' would fail.
  EXPECT_GT(worst.lightTimeTerm, 0.002);
}

TEST(TailPositionAngles, NorthThroughEastAndZeroAlongTheLineOfSight) {
  // The comet toward RA 0, Dec 0; the Sun's velocity held by the observer
  // (large here, to show) is taken off the comet's.
  ObserverState obs;
  obs.sunBarycentricVelocity[2] = 0.02;
  AstrometricPlace place;
  place.direction[0] = 1.0;
  const struct {
    double heliocentric[3], velocity[3], antisolar, antiVelocity;
  } cases[] = {
      {{2.0, 0.0, 0.5}, {0.0, 0.01, 0.0}, 0.0, 270.0},    // Sun to the south; moving east
      {{1.0, -0.3, 0.0}, {0.0, 0.0, 0.01}, 270.0, 180.0}, // Sun to the east; moving north
      {{2.0, 0.0, 0.0}, {0.01, 0.0, 0.0}, 0.0, 0.0},      // both along the line of sight
  };
  for (const auto& c : cases) {
    for (int i = 0; i < 3; ++i) {
      place.heliocentric[i] = c.heliocentric[i];
      place.cometBarycentricVelocity[i] = c.velocity[i] + obs.sunBarycentricVelocity[i];
    }
    const TailPositionAngles angles = tailPositionAngles(place, obs);
    EXPECT_NEAR(angles.antisolarDeg, c.antisolar, 1e-9) << c.antisolar;
    EXPECT_NEAR(angles.antiVelocityDeg, c.antiVelocity, 1e-9) << c.antiVelocity;
  }
}

AstrometricPlace placeAt(double raDeg, double decDeg) {
  AstrometricPlace p;
  p.raRad = raDeg * ERFA_DD2R;
  p.decRad = decDeg * ERFA_DD2R;
  return p;
}

TEST(GalacticPlace, AtThePoleAndOriginThatDefineItAndAsEraIcrs2g) {
  // The Hipparcos values in the ICRS (Hipparcos catalogue vol. 1, 1.5.3):
  // the north galactic pole and the origin l = b = 0.
  const GalacticPlace pole = galacticPlace(placeAt(192.85948, 27.12825));
  EXPECT_NEAR(pole.latitudeDeg, 90.0, 1e-5);
  const GalacticPlace origin = galacticPlace(placeAt(266.40499, -28.93617));
  EXPECT_NEAR(std::remainder(origin.longitudeDeg, 360.0), 0.0, 2e-5);
  EXPECT_NEAR(origin.latitudeDeg, 0.0, 2e-5);
  // The north celestial pole stands at l = 122.93192 degrees.
  EXPECT_NEAR(galacticPlace(placeAt(0.0, 90.0)).longitudeDeg, 122.93192, 2e-5);
  for (double ra = 0.5; ra < 360.0; ra += 37.0) {
    for (double dec = -89.0; dec <= 89.0; dec += 22.25) {
      double l, b;
      eraIcrs2g(ra * ERFA_DD2R, dec * ERFA_DD2R, &l, &b);
      const GalacticPlace g = galacticPlace(placeAt(ra, dec));
      EXPECT_LT(angleDifferenceDeg(g.longitudeDeg, l * ERFA_DR2D) * std::cos(b), 0.05 / 3600.0) << ra << " " << dec;
      EXPECT_NEAR(g.latitudeDeg, b * ERFA_DR2D, 0.05 / 3600.0) << ra << " " << dec;
      EXPECT_GE(g.longitudeDeg, 0.0);
      EXPECT_LT(g.longitudeDeg, 360.0);
    }
  }
}

TEST(SkyFigures, AgreeWithHorizonsForCeres) {
  // JPL's Horizons for 1 Ceres from the Earth's centre at 2000-01-01 00:00
  // UTC (TT = UTC + 64.184 s), with the elements osculating at that date
  // (ecliptic J2000.0, TDB taken as TT): solution JPL#48 of 2021-04-13, as
  // astroquery keeps them among its test data (ceres_elements.txt,
  // ceres_ephemerides.txt). Two-body motion over the 18 minutes from the
  // osculation epoch to t - tau adds nothing that shows here.
  const EclipticJ2000Elements el{{2451516.5, -0.336896867}, 2.549670145428669, 7.837505574674922e-02,
                                 73.92278720553115, 80.49436497808115, 10.58336066935565};
  const TwoPartJd tt{2451544.5, 64.184 / 86400.0};
  const ObserverState obs = geocentricObserver(earthAt(tt));
  const auto place = astrometricPlace(prepareOrbit(el), tt, obs);
  ASSERT_TRUE(place);
  const RangeRates rates = rangeRates(*place, obs);
  const TailPositionAngles angles = tailPositionAngles(*place, obs);
  const GalacticPlace galactic = galacticPlace(*place);
  std::printf("Ceres: RA %.5f Dec %.5f r %.12f delta %.12f rdot %.7f deldot %.7f phase %.4f PsAng %.3f "
              "PsAMV %.3f l %.6f b %.6f\n",
              place->raRad * ERFA_DR2D, place->decRad * ERFA_DR2D, place->rAu, place->deltaAu, rates.rdotKmPerS,
              rates.deldotKmPerS, phaseAngleDeg(*place), angles.antisolarDeg, angles.antiVelocityDeg,
              galactic.longitudeDeg, galactic.latitudeDeg);
  // The astrometric place (Horizons to 1e-5 degree) and the distances.
  EXPECT_NEAR(place->raRad * ERFA_DR2D, 188.70280, 0.1 / 3600.0);
  EXPECT_NEAR(place->decRad * ERFA_DR2D, 9.09829, 0.1 / 3600.0);
  EXPECT_NEAR(place->deltaAu, 2.26315121010004, 1e-7);
  EXPECT_NEAR(place->lightTimeDays * 1440.0, 18.82205467, 1e-4);
  // Their r is from the Sun where it was when its light left it, r / c
  // earlier: 16 km further here.
  double sunVelocity[3] = {obs.sunBarycentricVelocity[0], obs.sunBarycentricVelocity[1],
                           obs.sunBarycentricVelocity[2]};
  const double upLeg = place->rAu / ERFA_DC;
  double fromEarlierSun[3];
  for (int i = 0; i < 3; ++i) fromEarlierSun[i] = place->heliocentric[i] + upLeg * sunVelocity[i];
  EXPECT_NEAR(place->rAu, 2.551099027865, 2e-7);
  EXPECT_NEAR(eraPm(fromEarlierSun), 2.551099027865, 1e-9);
  // The rates: theirs are the instantaneous ones at t - tau, h . vh / r and
  // u . (vc - vo), without the factor 1 - tau' of the distances' rates.
  EXPECT_NEAR(rates.rdotKmPerS, 0.1744491, 0.01);
  EXPECT_NEAR(rates.deldotKmPerS, -21.9390512, 0.01);
  double rdot = 0.0, deldot = 0.0;
  for (int i = 0; i < 3; ++i) {
    rdot += place->heliocentric[i] * (place->cometBarycentricVelocity[i] - sunVelocity[i]) / place->rAu;
    deldot += place->direction[i] * (place->cometBarycentricVelocity[i] - obs.barycentricVelocity[i]);
  }
  EXPECT_NEAR(rdot * kKmPerAu / 86400.0, 0.1744491, 2e-6);
  EXPECT_NEAR(deldot * kKmPerAu / 86400.0, -21.9390512, 2e-6);
  // The tails' position angles.
  EXPECT_NEAR(angles.antisolarDeg, 292.551, 0.05);
  EXPECT_NEAR(angles.antiVelocityDeg, 296.850, 0.05);
  // The phase angle here is the geometric one; theirs (22.5692, S-T-O
  // 22.5698) sees the Sun from the moving comet, aberrated by v / c.
  EXPECT_NEAR(phaseAngleDeg(*place), 22.5692, 0.005);
  double sunSeen[3], v[3];
  for (int i = 0; i < 3; ++i) v[i] = place->cometBarycentricVelocity[i] - sunVelocity[i];
  for (int i = 0; i < 3; ++i) sunSeen[i] = -place->heliocentric[i] / place->rAu + v[i] / ERFA_DC;
  double towardObserver[3] = {-place->direction[0], -place->direction[1], -place->direction[2]};
  EXPECT_NEAR(eraSepp(sunSeen, towardObserver) * ERFA_DR2D, 22.5692, 0.0001);
  // Galactic coordinates here of the astrometric place; theirs of the place
  // aberrated by the Earth's velocity, 4.6" away (Ceres stood near the apex
  // of the Earth's motion).
  EXPECT_NEAR(galactic.longitudeDeg, 289.864335, 0.01);
  EXPECT_NEAR(galactic.latitudeDeg, 71.545654, 0.01);
  double natural[3] = {place->direction[0], place->direction[1], place->direction[2]}, aberrated[3];
  double earthVelocity[3];
  for (int i = 0; i < 3; ++i) earthVelocity[i] = obs.barycentricVelocity[i] / ERFA_DC;
  double toSun[3];
  for (int i = 0; i < 3; ++i) toSun[i] = obs.sunBarycentricPosition[i] - obs.barycentricPosition[i];
  const double speed2 = earthVelocity[0] * earthVelocity[0] + earthVelocity[1] * earthVelocity[1] +
                        earthVelocity[2] * earthVelocity[2];
  eraAb(natural, earthVelocity, eraPm(toSun), std::sqrt(1.0 - speed2), aberrated);
  double ra, dec, l, b;
  eraC2s(aberrated, &ra, &dec);
  eraIcrs2g(ra, dec, &l, &b);
  std::printf("Ceres as Horizons takes them: r %.12f, phase %.4f, l %.6f b %.6f\n", eraPm(fromEarlierSun),
              eraSepp(sunSeen, towardObserver) * ERFA_DR2D, l * ERFA_DR2D, b * ERFA_DR2D);
  EXPECT_NEAR(l * ERFA_DR2D, 289.864335, 0.05 / 3600.0 / std::cos(b));
  EXPECT_NEAR(b * ERFA_DR2D, 71.545654, 0.05 / 3600.0);
}

}  // namespace
}  // namespace cometpos::precise

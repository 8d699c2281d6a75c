// The perturbed motion against an independent integration, against two-body
// motion when the planets weigh nothing, and against itself run backwards.
#include <array>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include <erfa.h>
#include <gtest/gtest.h>

#include "perturbed/forces.h"
#include "perturbed/motion.h"
#include "perturbed/planets.h"
#include "precise/orbit.h"
#include "tests/perturbed/reference_motion.h"

namespace cometpos::perturbed {
namespace {

constexpr double kEpochJd = 2461000.5;  // 2025 November 21, 0h TT
constexpr double kAuKm = 149597870.7;

double distance(const double a[3], const double b[3]) {
  return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

precise::StateVector twoBodyAt(const precise::EclipticJ2000Elements& elements, double jd) {
  const precise::PreparedOrbit orbit = precise::prepareOrbit(elements);
  return *precise::heliocentricJ2000Equatorial(orbit, TwoPartJd{jd, 0.0});
}

using reference::referenceGm;

// The reference integration from this file's epoch, with outgassing when given.
reference::LongState referenceAt(PlanetTable& planets, const std::array<double, kPlanets>& gm,
                                 const precise::StateVector& start, double days,
                                 reference::Outgassing outgassing = {}) {
  return reference::stateAfter(planets, gm, kEpochJd, start, days, 1e-17L, outgassing);
}

// A Jupiter-family comet whose aphelion, 500 days after the epoch, lies
// 0.1 AU outside Jupiter's place then: it passes within 0.3 AU of Jupiter.
precise::EclipticJ2000Elements jupiterPasser() {
  const double aphelionJd = kEpochJd + 500.0;
  double pv[2][3];
  eraPlan94(aphelionJd, 0.0, 5, pv);
  // Jupiter's ecliptic longitude (J2000 obliquity) and distance.
  const double eps = 84381.448 / 3600.0 * std::numbers::pi / 180.0;
  const double y = pv[0][1] * std::cos(eps) + pv[0][2] * std::sin(eps);
  const double longitude = std::atan2(y, pv[0][0]) * 180.0 / std::numbers::pi;
  const double aphelion = std::hypot(pv[0][0], pv[0][1], pv[0][2]) + 0.1;
  const double q = 1.5;
  const double a = 0.5 * (q + aphelion);
  const double e = (aphelion - q) / (aphelion + q);
  const double period = 2.0 * std::numbers::pi / (0.01720209895 / std::pow(a, 1.5));
  precise::EclipticJ2000Elements elements;
  elements.perihelionTt = TwoPartJd{aphelionJd - 0.5 * period, 0.0};
  elements.q = q;
  elements.e = e;
  elements.inclinationDeg = 0.5;
  elements.ascendingNodeDeg = longitude + 180.0;  // the node at perihelion: aphelion on the ecliptic at Jupiter's longitude
  elements.argPerihelionDeg = 0.0;
  return elements;
}

struct OrbitCase {
  const char* what;
  precise::EclipticJ2000Elements elements;
};

std::vector<OrbitCase> orbitCases() {
  std::vector<OrbitCase> cases;
  cases.push_back({"Jupiter-family, within 0.3 AU of Jupiter", jupiterPasser()});
  // 2P/Encke-like, 12P/Pons-Brooks-like, a long-period comet and a hyperbolic one.
  cases.push_back({"short period, q 0.34 AU", {{2461200.5, 0.0}, 0.3393, 0.8471, 186.5, 334.2, 11.4}});
  cases.push_back({"Halley type, q 0.78 AU", {{2460422.6, 0.0}, 0.7808, 0.9546, 198.99, 255.86, 74.19}});
  cases.push_back({"long period, q 1.9 AU", {{2461350.5, 0.0}, 1.9, 0.9995, 40.0, 120.0, 130.0}});
  cases.push_back({"hyperbolic, q 1.36 AU", {{2460980.5, 0.0}, 1.3565, 6.1395, 128.0, 322.2, 175.1}});
  return cases;
}

// The table keeps the positions of recent dates: asked again, in any order
// and among many dates sharing its slots, a date has the positions a fresh
// table gives it, bit for bit.
TEST(PlanetTableTest, RecentDatesAnswerAsAFreshTable) {
  PlanetTable shared;
  std::vector<double> dates;
  for (int step = 0; step < 40; ++step) {  // an integrator's steps: the same fractions of each step again and again
    for (const int n : {2, 6, 10, 2, 14, 6}) {
      for (int i = 1; i <= n; ++i) dates.push_back(9500.0 + 3.7 * step + 3.7 * i / n);
    }
  }
  for (int k = 0; k < 500; ++k) dates.push_back(-40000.0 + 171.3 * k);  // far apart, across the table's slots
  for (int k = 499; k >= 0; k -= 7) dates.push_back(-40000.0 + 171.3 * k);
  for (const double days : dates) {
    const TwoPartJd tt{2451545.0, days};
    PlanetPositions kept, fresh;
    planetPositions(shared, tt, kept);
    PlanetTable once;
    planetPositions(once, tt, fresh);
    ASSERT_EQ(kept, fresh) << days;
  }
}

TEST(PerturbedMotionTest, AgreesWithAnIndependentIntegrationOverAThousandDays) {
  PlanetTable planets;
  double worst = 0.0;
  for (const OrbitCase& orbit : orbitCases()) {
    SCOPED_TRACE(orbit.what);
    const precise::StateVector start = twoBodyAt(orbit.elements, kEpochJd);
    PerturbedMotion motion = startMotion(TwoPartJd{kEpochJd, 0.0}, start, ForceModel{}, planets);
    double closestToJupiter = 1e9;
    for (double days : {-1000.0, -300.0, -1.5, 0.0, 17.25, 100.0, 499.0, 500.0, 650.0, 1000.0}) {
      const MotionState state = motionAt(motion, TwoPartJd{kEpochJd, days});
      ASSERT_TRUE(state.state) << days << ": " << state.reason;
      const reference::LongState reference = referenceAt(planets, referenceGm(), start, days);
      const double referencePosition[3] = {(double)reference[0], (double)reference[1], (double)reference[2]};
      // 1e-8 AU is 0.002" seen from 1 AU, 0.05" from 0.04 AU.
      EXPECT_LT(distance(state.state->position, referencePosition), 1e-8) << days;
      worst = std::max(worst, distance(state.state->position, referencePosition));
      const double referenceVelocity[3] = {(double)reference[3], (double)reference[4], (double)reference[5]};
      EXPECT_LT(distance(state.state->velocity, referenceVelocity), 1e-11) << days;
      PlanetPositions p;
      planetPositions(planets, TwoPartJd{kEpochJd, days}, p);
      const double jupiter[3] = {p[4][0], p[4][1], p[4][2]};
      closestToJupiter = std::min(closestToJupiter, distance(referencePosition, jupiter));
    }
    if (orbit.what[0] == 'J') {
      EXPECT_LT(closestToJupiter, 0.3);
    }
  }
  std::printf("against the long-double integration, +-1000 days: within %.2g AU\n", worst);
}

TEST(PerturbedMotionTest, WithoutPlanetsItIsTheTwoBodyMotion) {
  PlanetTable planets;
  const ForceModel weightless{{SunGravity{}}};
  double worst = 0.0;
  for (const OrbitCase& orbit : orbitCases()) {
    SCOPED_TRACE(orbit.what);
    PerturbedMotion motion =
        startMotion(TwoPartJd{kEpochJd, 0.0}, twoBodyAt(orbit.elements, kEpochJd), weightless, planets);
    for (double days = -1000.0; days <= 1000.0; days += 37.5) {
      const MotionState state = motionAt(motion, TwoPartJd{kEpochJd, days});
      ASSERT_TRUE(state.state) << state.reason;
      const precise::StateVector expected = twoBodyAt(orbit.elements, kEpochJd + days);
      EXPECT_LT(distance(state.state->position, expected.position), 1e-9) << days;
      worst = std::max(worst, distance(state.state->position, expected.position));
    }
  }
  std::printf("without the planets' masses, against two-body motion: within %.2g AU\n", worst);
}

TEST(PerturbedMotionTest, ARoundTripOfAThousandDaysReturnsWithinAKilometre) {
  PlanetTable planets;
  double worst = 0.0;
  for (const OrbitCase& orbit : orbitCases()) {
    SCOPED_TRACE(orbit.what);
    const precise::StateVector start = twoBodyAt(orbit.elements, kEpochJd);
    PerturbedMotion there = startMotion(TwoPartJd{kEpochJd, 0.0}, start, ForceModel{}, planets);
    const MotionState far = motionAt(there, TwoPartJd{kEpochJd, 1000.0});
    ASSERT_TRUE(far.state);
    PerturbedMotion back = startMotion(TwoPartJd{kEpochJd, 1000.0}, *far.state, ForceModel{}, planets);
    const MotionState home = motionAt(back, TwoPartJd{kEpochJd, 0.0});
    ASSERT_TRUE(home.state);
    EXPECT_LT(distance(home.state->position, start.position) * kAuKm, 1.0);
    worst = std::max(worst, distance(home.state->position, start.position) * kAuKm);
  }
  std::printf("a thousand days there and back: within %.2g km\n", worst);
}

// Decades either way: 12P/Pons-Brooks through its aphelion, 34 AU out,
// backwards as forwards, the two directions taking steps alike.
TEST(PerturbedMotionTest, DecadesBackwardsAsForwards) {
  PlanetTable planets;
  const precise::EclipticJ2000Elements pons{{2460401.5, 20.1247}, 0.780788, 0.954566, 198.9883, 255.8559, 74.1918};
  const TwoPartJd epoch{2460560.5, 0.0};
  const precise::StateVector start = *precise::heliocentricJ2000Equatorial(precise::prepareOrbit(pons), epoch);
  PerturbedMotion motion = startMotion(epoch, start, ForceModel{}, planets);
  for (const double days : {-12000.0, 12000.0}) {
    const MotionState state = motionAt(motion, TwoPartJd{epoch.jd1, days});
    ASSERT_TRUE(state.state) << days << ": " << state.reason;
    EXPECT_GT(std::hypot(state.state->position[0], state.state->position[1], state.state->position[2]), 30.0);
  }
  EXPECT_LT(motion.backward.segments.size(), 2 * motion.forward.segments.size());
  EXPECT_LT(motion.forward.segments.size(), 2 * motion.backward.segments.size());
}

// Each outgassing term against the reference integration, for its sign and
// its size: the comet's displacement from its free path after ten years
// within 1e-9 AU of the reference's. A push along the motion (A2 > 0)
// raises the orbit and lengthens its period: after some revolutions the
// comet is behind its free place.
TEST(PerturbedMotionTest, OutgassingAgreesWithTheReferenceInSignAndSize) {
  EXPECT_NEAR(outgassingLaw(1.0), 1.0, 1e-4);  // the law is normalised at 1 AU
  EXPECT_LT(outgassingLaw(5.0), 1e-3);
  PlanetTable planets;
  std::array<double, kPlanets> weightless{};
  const precise::StateVector start = twoBodyAt(orbitCases()[1].elements, kEpochJd);
  const double days = 3650.0;  // three revolutions
  const ForceModel free{{SunGravity{}}};
  PerturbedMotion alone = startMotion(TwoPartJd{kEpochJd, 0.0}, start, free, planets);
  const precise::StateVector freeState = *motionAt(alone, TwoPartJd{kEpochJd, days}).state;
  const reference::LongState freeReference = referenceAt(planets, weightless, start, days);
  const struct {
    const char* what;
    Outgassing outgassing;
  } cases[] = {{"radial", {1e-8, 0.0, 0.0}},
               {"transverse", {0.0, 1e-8, 0.0}},
               {"transverse, against the motion", {0.0, -3e-9, 0.0}},
               {"normal", {0.0, 0.0, 1e-8}},
               {"all three", {2e-8, -4e-9, 1e-9}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ForceModel pushed = free;
    pushed.terms.push_back(OutgassingForce{c.outgassing});
    PerturbedMotion motion = startMotion(TwoPartJd{kEpochJd, 0.0}, start, pushed, planets);
    const MotionState state = motionAt(motion, TwoPartJd{kEpochJd, days});
    ASSERT_TRUE(state.state) << state.reason;
    const reference::LongState reference = referenceAt(planets, weightless, start, days,
                                            {c.outgassing.a1, c.outgassing.a2, c.outgassing.a3});
    double moved[3], expected[3];
    for (std::size_t k = 0; k < 3; ++k) {
      moved[k] = state.state->position[k] - freeState.position[k];
      expected[k] = static_cast<double>(reference[k] - freeReference[k]);
    }
    const double zero[3] = {0.0, 0.0, 0.0};
    EXPECT_GT(distance(expected, zero), 1e-6);
    EXPECT_LT(distance(moved, expected), 1e-9) << distance(expected, zero);
    std::printf("outgassing, %s: moved %.3g AU, %.2g AU from the reference's\n", c.what, distance(expected, zero),
                distance(moved, expected));
    if (c.outgassing.a1 == 0.0 && c.outgassing.a3 == 0.0) {
      // Behind (A2 > 0) or ahead (A2 < 0) along the free path's motion.
      const double along = moved[0] * freeState.velocity[0] + moved[1] * freeState.velocity[1] +
                           moved[2] * freeState.velocity[2];
      EXPECT_EQ(along < 0.0, c.outgassing.a2 > 0.0) << along;
    }
  }
}

// A real answer: JPL's Horizons place of 1 Ceres at 2000 January 1, 0h UT,
// geocentric and astrometric (RA 188.70280 deg, Dec +9.09829 deg), from its
// heliocentric state osculating at 2020 January 1, 0h TDB as Horizons gives
// it (astroquery's test data, jplhorizons/tests/data). Two-body motion from
// that state misses by about 1.9 degrees; the eight planets' integration,
// without the asteroids and relativity Horizons adds, comes within
// 2 arc-seconds.
TEST(PerturbedMotionTest, CeresTwentyYearsBackAsHorizonsHasIt) {
  PlanetTable planets;
  precise::StateVector ceres2020;
  const double position[3] = {1.007608869613381, -2.390064275223502, -1.332124522752402};
  const double velocity[3] = {9.201724467227128e-03, 3.370381135398406e-03, -2.850337057661093e-04};
  for (int c = 0; c < 3; ++c) {
    ceres2020.position[c] = position[c];
    ceres2020.velocity[c] = velocity[c];
  }
  PerturbedMotion motion = startMotion(TwoPartJd{2458849.5, 0.0}, ceres2020, ForceModel{}, planets);
  const double tt = 2451544.5 + 63.8 / 86400.0;  // 2000 January 1, 0h UTC: TT - UTC = 63.8 s
  double pvh[2][3];
  double pvb[2][3];
  eraEpv00(tt, 0.0, pvh, pvb);
  double tau = 0.0;
  double toComet[3] = {0, 0, 0};
  for (int pass = 0; pass < 5; ++pass) {
    const MotionState state = motionAt(motion, TwoPartJd{tt, -tau});
    ASSERT_TRUE(state.state);
    for (int c = 0; c < 3; ++c) toComet[c] = state.state->position[c] - pvh[0][c];
    tau = std::hypot(toComet[0], toComet[1], toComet[2]) * 499.004783836 / 86400.0;
  }
  double ra = 0.0;
  double dec = 0.0;
  eraC2s(toComet, &ra, &dec);
  const double raDeg = eraAnp(ra) * 180.0 / std::numbers::pi;
  const double decDeg = dec * 180.0 / std::numbers::pi;
  const double offArcsec =
      std::hypot((raDeg - 188.70280) * std::cos(dec), decDeg - 9.09829) * 3600.0;
  EXPECT_LT(offArcsec, 3.0) << raDeg << " " << decDeg;  // 1.94" measured
  RecordProperty("ceres_offset_arcsec", std::to_string(offArcsec));
  std::printf("Ceres, 20 years back from Horizons' state: %.2f\" from Horizons' place\n", offArcsec);
}

TEST(PerturbedMotionTest, DatesItCannotReachHaveNoStateAndAReason) {
  PlanetTable planets;
  // Straight into the Sun: no angular momentum.
  precise::StateVector falling;
  falling.position[0] = 1.0;
  PerturbedMotion motion = startMotion(TwoPartJd{kEpochJd, 0.0}, falling, ForceModel{}, planets);
  const MotionState late = motionAt(motion, TwoPartJd{kEpochJd, 200.0});
  EXPECT_FALSE(late.state);
  EXPECT_EQ(late.fault, MotionFault::Impact);
  EXPECT_NE(late.reason.find("Sun"), std::string::npos);
  EXPECT_TRUE(motionAt(motion, TwoPartJd{kEpochJd, 10.0}).state);  // before the fall it has its place
  // Beyond the planets' years and the light time's reach past them.
  const MotionState old = motionAt(motion, TwoPartJd{kPlanetsFirstJd - kReachBeyondPlanetsDays - 10.0, 0.0});
  EXPECT_EQ(old.fault, MotionFault::BeyondPlanets);
}

}  // namespace
}  // namespace cometpos::perturbed

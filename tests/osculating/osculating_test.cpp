// Osculating elements of a state against an independent two-body
// reference: the state made from known elements by the Kepler equation of
// each conic in long double (tests/precise/kepler_reference.h, explicit
// rotations), its velocity by Richardson's extrapolation of central
// differences; the elements found must be the ones it was made from.
#include "osculating/osculating_elements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/precise/kepler_reference.h"

namespace {

using cometpos::TwoPartJd;
using cometpos::osculating::eclipticOfEquatorialJ2000;
using cometpos::osculating::osculatingElements;
using cometpos::precise::StateVector;
using namespace cometpos::precise::test;

// The reference state, mean equator and equinox J2000.0, dt days after perihelion.
StateVector referenceState(const ReferenceElements& el, LD dt) {
  const auto derivative = [&](LD h) {
    const Vec3L a = referenceHeliocentric(el, dt + h), b = referenceHeliocentric(el, dt - h);
    return Vec3L{(a.x - b.x) / (2 * h), (a.y - b.y) / (2 * h), (a.z - b.z) / (2 * h)};
  };
  const LD h = 1e-2L;
  const Vec3L d1 = derivative(h), d2 = derivative(h / 2), d4 = derivative(h / 4);
  // Two rounds of Richardson's extrapolation: errors of order h^6.
  const Vec3L e1{(4 * d2.x - d1.x) / 3, (4 * d2.y - d1.y) / 3, (4 * d2.z - d1.z) / 3};
  const Vec3L e2{(4 * d4.x - d2.x) / 3, (4 * d4.y - d2.y) / 3, (4 * d4.z - d2.z) / 3};
  const Vec3L v{(16 * e2.x - e1.x) / 15, (16 * e2.y - e1.y) / 15, (16 * e2.z - e1.z) / 15};
  const Vec3L p = referenceHeliocentric(el, dt);
  StateVector state;
  const LD position[3] = {p.x, p.y, p.z}, velocity[3] = {v.x, v.y, v.z};
  for (int i = 0; i < 3; ++i) {
    state.position[i] = static_cast<double>(position[i]);
    state.velocity[i] = static_cast<double>(velocity[i]);
  }
  return state;
}

// The difference of two angles in degrees, -180 .. 180.
double angleDifference(double a, double b) { return std::remainder(a - b, 360.0); }

struct Case {
  const char* what;
  ReferenceElements elements;
  double daysFromPerihelion;
};

// Real comets' shapes: q, e, omega, Omega, i.
const Case kCases[] = {
    {"Jupiter-family 2P before perihelion", {0.3394L, 0.8471L, 186.96L, 334.20L, 11.35L}, -200.0},
    {"Jupiter-family 73P after perihelion", {0.9729L, 0.6863L, 199.09L, 69.59L, 11.23L}, 800.0},
    {"Halley-type 1P, retrograde, near aphelion", {0.5871L, 0.9673L, 111.85L, 58.14L, 162.24L}, 13000.0},
    {"Halley-type 12P", {0.7808L, 0.9546L, 198.99L, 255.86L, 74.19L}, 120.0},
    {"long-period C/2020 F3", {0.2946L, 0.99924L, 37.39L, 61.10L, 129.15L}, 150.0},
    {"near-parabolic ellipse", {1.5L, 0.9999999L, 10.0L, 200.0L, 95.0L}, -40.0},
    {"hyperbolic C/2023 A3", {0.3914L, 1.000091L, 308.49L, 21.56L, 139.11L}, 30.0},
    {"hyperbolic 2I, far out", {2.0065L, 3.3566L, 209.13L, 308.15L, 44.05L}, -900.0},
    {"hyperbolic 1I", {0.2552L, 1.1993L, 241.68L, 24.60L, 122.68L}, 100.0},
    {"at perihelion", {1.0L, 0.5L, 45.0L, 90.0L, 30.0L}, 0.0},
};

TEST(OsculatingElements, GiveBackTheElementsOfTheReferenceState) {
  const TwoPartJd perihelion{2460000.5, 0.25};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const StateVector state = referenceState(c.elements, c.daysFromPerihelion);
    const TwoPartJd tt{perihelion.jd1, perihelion.jd2 + c.daysFromPerihelion};
    const auto found = osculatingElements(eclipticOfEquatorialJ2000(state), tt);
    ASSERT_TRUE(found.has_value());
    const double q = static_cast<double>(c.elements.q), e = static_cast<double>(c.elements.e);
    EXPECT_NEAR(found->q, q, 1e-11 * q);
    EXPECT_NEAR(found->e, e, 1e-11);
    EXPECT_NEAR(angleDifference(found->inclinationDeg, static_cast<double>(c.elements.incDeg)), 0.0, 1e-9);
    EXPECT_NEAR(angleDifference(found->ascendingNodeDeg, static_cast<double>(c.elements.nodeDeg)), 0.0, 1e-9);
    EXPECT_NEAR(angleDifference(found->argPerihelionDeg, static_cast<double>(c.elements.wDeg)), 0.0, 1e-8);
    for (const double angle : {found->ascendingNodeDeg, found->argPerihelionDeg}) {
      EXPECT_GE(angle, 0.0);
      EXPECT_LT(angle, 360.0);
    }
    // The time of perihelion, within 1e-6 day (0.09 s); an ellipse's the one nearest the date.
    const double days = (found->perihelionTt.jd1 - perihelion.jd1) + (found->perihelionTt.jd2 - perihelion.jd2);
    EXPECT_NEAR(days, 0.0, 1e-6);
  }
}

TEST(OsculatingElements, TheEclipticIsTheEquatorTurnedByTheObliquityOfJ2000) {
  // The ecliptic's pole, (0, -sin eps, cos eps) on the equator, is the ecliptic's z axis.
  StateVector pole;
  pole.position[1] = -std::sin(static_cast<double>(kObliquityJ2000L));
  pole.position[2] = std::cos(static_cast<double>(kObliquityJ2000L));
  pole.velocity[0] = 1.0;
  const StateVector ecliptic = eclipticOfEquatorialJ2000(pole);
  EXPECT_NEAR(ecliptic.position[0], 0.0, 1e-16);
  EXPECT_NEAR(ecliptic.position[1], 0.0, 1e-16);
  EXPECT_NEAR(ecliptic.position[2], 1.0, 1e-16);
  EXPECT_EQ(ecliptic.velocity[0], 1.0);
}

TEST(OsculatingElements, AnOrbitInTheEclipticHasItsNodeAtZero) {
  // A prograde ellipse in the ecliptic, perihelion at longitude 100.
  StateVector state;
  const double longitude = 100.0 * M_PI / 180.0, q = 1.0, e = 0.5;
  const double mu = cometpos::precise::kGaussianConstant * cometpos::precise::kGaussianConstant;
  const double speed = std::sqrt(mu * (1 + e) / q);
  state.position[0] = q * std::cos(longitude);
  state.position[1] = q * std::sin(longitude);
  state.velocity[0] = -speed * std::sin(longitude);
  state.velocity[1] = speed * std::cos(longitude);
  const auto found = osculatingElements(state, TwoPartJd{2451545.0, 0.0});
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->inclinationDeg, 0.0);
  EXPECT_EQ(found->ascendingNodeDeg, 0.0);
  EXPECT_NEAR(found->argPerihelionDeg, 100.0, 1e-10);
  EXPECT_NEAR(found->e, e, 1e-14);
  EXPECT_NEAR(found->perihelionTt.jd1 + found->perihelionTt.jd2, 2451545.0, 1e-9);
}

TEST(OsculatingElements, NoElementsOfAStateThatHasNone) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  StateVector atSun, falling, notFinite;
  atSun.velocity[0] = 0.01;
  falling.position[0] = 1.0;
  falling.velocity[0] = -0.01;  // straight into the Sun: no angular momentum
  notFinite.position[0] = nan;
  notFinite.velocity[1] = 0.01;
  for (const StateVector& state : {atSun, falling, notFinite}) {
    EXPECT_FALSE(osculatingElements(state, TwoPartJd{2451545.0, 0.0}).has_value());
  }
}

}  // namespace

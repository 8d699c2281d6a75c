#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <tuple>
#include <utility>
#include <optional>

#include "classic/orbit/elliptic.h"
#include "classic/orbit/equinox.h"
#include "classic/orbit/hyperbolic.h"
#include "classic/orbit/near_parabolic.h"
#include "classic/orbit/orbit_solver.h"
#include "classic/orbit/orientation.h"
#include "core/facilities.h"
#include "tests/reference/two_body.h"

namespace cometpos {
namespace {

constexpr float kTwoPi = 0x1.921fb6p+2f;        // kPi * 2
constexpr float kLastStep = 0x1.921fb6p-23f;    // kPi / 2^24, the last bisection step
const double kProgramGauss = static_cast<double>(kGauss);

class OrbitTest : public ::testing::Test {
 protected:
  NearParabolicTables tables = loadNearParabolicTables();
};

TEST_F(OrbitTest, TablesAreTheNearestFloatsOfTheirDecimals) {
  const float a[] = {1, 0, -0.017142857f, -0.003809524f, -0.001104267f,
                     -0.000367358f, -0.000131675f, -0.000049577f};
  const float b[] = {1, -0.8f, 0.04571429f, 0.01523810f, 0.00562820f,
                     0.00218783f, 0.00087905f, 0.00036155f};
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(tables.A[i], a[i]) << i;
    EXPECT_EQ(tables.B[i], b[i]) << i;
  }
}

// t = 0 with e < 0.95: every bisection pass moves E down to exactly pi/2^24.
TEST_F(OrbitTest, EllipticAtPerihelionEndsOnTheLastStep) {
  const OrbitPoint circle = solveElliptic(0.0f, 1.5f, 0.0f);
  EXPECT_EQ(circle.trueAnomaly, kLastStep);  // c = 1: the anomaly is E itself
  EXPECT_EQ(circle.radius, 1.5f);
  const OrbitPoint ellipse = solveElliptic(0.5f, 1.0f, 0.0f);
  EXPECT_EQ(ellipse.radius, 1.0f);  // cos(pi/2^24) rounds to 1: (1 - e) a
  EXPECT_GT(ellipse.trueAnomaly, 0.0f);
  EXPECT_NEAR(ellipse.trueAnomaly, static_cast<double>(kLastStep) * std::sqrt(3.0), 1e-13);
}

// e = 0 keeps the radius at q for every date.
TEST_F(OrbitTest, CircleKeepsItsRadius) {
  for (float t : {-1000.0f, -3.5f, 17.25f, 365.25f, 1e5f}) {
    EXPECT_EQ(solveElliptic(0.0f, 2.5f, t).radius, 2.5f) << t;
  }
}

// The near-parabolic method at t = 0 reaches the perihelion point; with
// correctly rounded functions the normalised anomaly is pi*2 itself.
TEST_F(OrbitTest, NearParabolicAtPerihelion) {
  for (float e : {0.95f, 0.967277f, 1.0f, 1.5f, 3.0f}) {
    const std::optional<OrbitPoint> point = solveOrbit(e, 0.587104f, 0.0f, tables);
    ASSERT_TRUE(point) << e;
    EXPECT_EQ(point->trueAnomaly, kTwoPi) << e;
    EXPECT_EQ(point->radius, 0.587104f) << e;
  }
}

// A tiny negative t: 2pi + M rounds to 2pi, the fold gives M = 0 with the
// side flag -1, and the normalised anomaly rounds to pi*2.
TEST_F(OrbitTest, TinyNegativeTimeFoldsOntoPerihelion) {
  const std::optional<OrbitPoint> point = solveOrbit(0.0f, 1.0f, -1e-30f, tables);
  ASSERT_TRUE(point);
  EXPECT_EQ(point->trueAnomaly, kTwoPi);
  EXPECT_EQ(point->radius, 1.0f);
}

enum class Method { Elliptic, NearParabolic, None };

struct OrbitCase {
  const char* name;
  float e, q, t;
  Method method;
  double anomalyTolerance;  // radians, against the double two-body reference
};

// Every orbit class through the solver: which method answers, and how close
// it lands to an independent double-precision two-body solution (with the
// program's own k). The tolerances are the float resolution of each method.
TEST_F(OrbitTest, EveryOrbitClass) {
  const OrbitCase cases[] = {
      {"circle", 0.0f, 1.0f, 100.0f, Method::Elliptic, 1e-6},
      {"ellipse", 0.5f, 1.0f, 50.0f, Method::Elliptic, 1e-6},
      {"ellipse far from perihelion", 0.7f, 2.5f, -900.0f, Method::Elliptic, 1e-6},
      {"threshold e = 0.95 typed exactly", 0.95f, 1.0f, 10.0f, Method::NearParabolic, 1e-6},
      {"near-parabolic ellipse", 0.99f, 0.3f, -20.0f, Method::NearParabolic, 1e-6},
      {"declined by the series, solved by bisection", 0.97f, 0.5f, 2000.0f, Method::Elliptic, 1e-5},
      {"parabola", 1.0f, 1.0f, 30.0f, Method::NearParabolic, 1e-6},
      {"parabola before perihelion", 1.0f, 2.0f, -75.0f, Method::NearParabolic, 1e-6},
      {"hyperbola near perihelion", 1.2f, 1.0f, 5.0f, Method::NearParabolic, 1e-6},
      {"hyperbola declined", 1.2f, 1.0f, 1000.0f, Method::None, 0},
      {"barely hyperbolic, declined", 1.001f, 0.3f, 1e5f, Method::None, 0},
      {"just before perihelion", 0.5f, 1.0f, -5.0f, Method::Elliptic, 1e-6},
  };
  for (const OrbitCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<OrbitPoint> point = solveOrbit(c.e, c.q, c.t, tables);
    const std::optional<OrbitPoint> series =
        c.e >= 0.95f ? solveNearParabolic(c.e, c.q, c.t, tables) : std::nullopt;
    if (c.method == Method::None) {
      EXPECT_FALSE(series);
      EXPECT_FALSE(point);
      continue;
    }
    ASSERT_TRUE(point);
    const OrbitPoint raw = c.method == Method::Elliptic ? solveElliptic(c.e, c.q, c.t) : *series;
    if (c.method == Method::Elliptic) {
      EXPECT_FALSE(series);
    }
    const float normalised = raw.trueAnomaly < 0.0f ? kTwoPi + raw.trueAnomaly : raw.trueAnomaly;
    EXPECT_EQ(point->trueAnomaly, normalised);
    EXPECT_EQ(point->radius, raw.radius);
    EXPECT_GE(point->trueAnomaly, 0.0f);
    EXPECT_LE(point->trueAnomaly, kTwoPi);

    const reference::PlaneState exact = reference::twoBody(c.e, c.q, c.t, kProgramGauss);
    EXPECT_NEAR(std::remainder(static_cast<double>(point->trueAnomaly) - exact.trueAnomaly,
                               2.0 * M_PI), 0.0, c.anomalyTolerance);
    EXPECT_NEAR(point->radius / exact.radius, 1.0, 2e-6);
  }
}

// A date shortly before perihelion: just below 2 pi after normalisation.
TEST_F(OrbitTest, BeforePerihelionNormalisesBelowTwoPi) {
  const std::optional<OrbitPoint> point = solveOrbit(0.5f, 1.0f, -5.0f, tables);
  ASSERT_TRUE(point);
  EXPECT_LT(solveElliptic(0.5f, 1.0f, -5.0f).trueAnomaly, 0.0f);
  EXPECT_GT(point->trueAnomaly, 1.5f * kPi);
  EXPECT_LT(point->trueAnomaly, kTwoPi);
}

// The parabola against Barker's equation solved in closed form in double.
TEST_F(OrbitTest, ParabolaFollowsBarkersEquation) {
  for (float t : {-200.0f, -30.0f, -1.0f, 0.5f, 12.0f, 90.0f, 250.0f}) {
    for (float q : {0.3f, 1.0f, 2.5f}) {
      const std::optional<OrbitPoint> point = solveOrbit(1.0f, q, t, tables);
      const reference::PlaneState barker = reference::barker(q, t, kProgramGauss);
      if (!point) {
        // e = 1 makes x = 0 in every pass: the series never declines the parabola
        ADD_FAILURE() << "no point for the parabola at t = " << t;
        continue;
      }
      EXPECT_NEAR(std::remainder(static_cast<double>(point->trueAnomaly) - barker.trueAnomaly,
                                 2.0 * M_PI), 0.0, 1e-6) << "q " << q << " t " << t;
      EXPECT_NEAR(point->radius / barker.radius, 1.0, 1e-6) << "q " << q << " t " << t;
    }
  }
}

// The pass limit ends every call, whatever the input; for orbits a comet
// can have (q from 1e-3 to 1000 AU, e up to 1000, within 1e6 days) the
// series gives a finite point or no point. Beyond, it may give figures that
// are not finite, which the per-date function refuses.
TEST_F(OrbitTest, NearParabolicAlwaysEnds) {
  int points = 0;
  for (float e : {0.95f, 0.999999f, 1.0f, 1.000001f, 5.0f, 1000.0f, 1e30f}) {
    for (float t : {-1e30f, -1e6f, -1e-30f, 1e-30f, 3.0f, 1e6f, 1e30f}) {
      for (float q : {1e-30f, 1e-3f, 1.0f, 100.0f, 1000.0f, 1e30f}) {
        SCOPED_TRACE(::testing::Message() << "e " << e << " t " << t << " q " << q);
        const std::optional<OrbitPoint> series = solveNearParabolic(e, q, t, tables);
        const bool cometLike = q >= 1e-3f && q <= 1000.0f && e <= 1000.0f && std::fabs(t) <= 1e6f;
        if (!series || !cometLike) continue;
        ++points;
        EXPECT_TRUE(std::isfinite(series->trueAnomaly));
        EXPECT_TRUE(std::isfinite(series->radius) && series->radius > 0.0f) << series->radius;
      }
    }
  }
  EXPECT_GT(points, 20);  // near perihelion the series answers
}

// The hyperbolic method against two-body motion, e from 1.001 to 10, q from
// 0.01 to 10 AU, up to 20 years either side of perihelion: the dates the
// series declines, which --hyperbolic solves this way.
TEST_F(OrbitTest, HyperbolicMethodAgainstTwoBody) {
  double anomaly = 0, radius = 0;
  int solved = 0;
  for (double logE = std::log(0.001); logE <= std::log(9.0) + 1e-9; logE += std::log(9000.0) / 24) {
    const float e = static_cast<float>(1.0 + std::exp(logE));
    for (float q : {0.01f, 0.1f, 0.587104f, 1.0f, 3.5f, 10.0f}) {
      for (float t = -7305.0f; t <= 7305.0f; t += 36.53f) {
        if (solveNearParabolic(e, q, t, tables)) continue;
        const std::optional<OrbitPoint> point = solveOrbit(e, q, t, tables, true);
        ASSERT_TRUE(point) << e << " " << q << " " << t;
        const reference::PlaneState exact = reference::twoBody(e, q, t, kProgramGauss);
        anomaly = std::max(anomaly, std::fabs(std::remainder(
                                        static_cast<double>(point->trueAnomaly) - exact.trueAnomaly,
                                        2 * M_PI)));
        radius = std::max(radius, std::fabs(static_cast<double>(point->radius) / exact.radius - 1));
        ++solved;
      }
    }
  }
  std::printf("Hyperbolic method, %d dates: anomaly within %.3f arc-seconds, radius %.2e\n", solved,
              anomaly * 206264.806, radius);
  EXPECT_GT(solved, 20000);
  EXPECT_LE(anomaly * 206264.806, 2.0);
  EXPECT_LE(radius, 2e-6);
}

// Where the series hands over to the hyperbolic method, the last date the
// series solves and the next one agree with two-body motion to the same
// bounds, so the orbit goes on without a jump. Without --hyperbolic the far
// side stays out of range.
TEST_F(OrbitTest, HyperbolicHandOverIsContinuous) {
  for (float e : {1.001f, 1.02f, 1.2f, 2.0f, 10.0f}) {
    for (float q : {0.01f, 1.0f, 10.0f}) {
      for (float sign : {1.0f, -1.0f}) {
        // The last date that the series still solves, to 1/64 day or the
        // spacing of floats there, and the next one.
        float inside = 0.0f, outside = sign * 7305.0f;
        while (solveNearParabolic(e, q, outside, tables)) outside *= 4.0f;
        while (std::fabs(outside - inside) > 1.0f / 64) {
          const float middle = (inside + outside) * 0.5f;
          if (middle == inside || middle == outside) break;
          (solveNearParabolic(e, q, middle, tables) ? inside : outside) = middle;
        }
        SCOPED_TRACE(::testing::Message() << "e " << e << " q " << q << " switch at t " << inside);
        EXPECT_FALSE(solveOrbit(e, q, outside, tables));
        const std::optional<OrbitPoint> before = solveOrbit(e, q, inside, tables, true);
        const std::optional<OrbitPoint> after = solveOrbit(e, q, outside, tables, true);
        ASSERT_TRUE(before && after);
        for (const auto& [t, point] : {std::pair{inside, *before}, std::pair{outside, *after}}) {
          const reference::PlaneState exact = reference::twoBody(e, q, t, kProgramGauss);
          EXPECT_LE(std::fabs(std::remainder(static_cast<double>(point.trueAnomaly) -
                                                 exact.trueAnomaly, 2 * M_PI)) * 206264.806, 2.0);
          EXPECT_LE(std::fabs(static_cast<double>(point.radius) / exact.radius - 1), 2e-6);
        }
      }
    }
  }
}

// Absurd arguments end, never in a loop or a fault: a finite point where
// one exists, figures that are not finite where none does.
TEST_F(OrbitTest, HyperbolicMethodWithAbsurdArguments) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float e, q, t;
    bool finite;
  } cases[] = {
      {1.5f, 1.0f, inf, false},        {inf, 1.0f, 100.0f, false},
      {1.5f, 1e-30f, 1e30f, false},    {1.0000001f, 1.0f, 3e4f, true},
      {1000.0f, 1e-3f, 7305.0f, true}, {1.5f, 1000.0f, -7305.0f, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "e " << c.e << " q " << c.q << " t " << c.t);
    const OrbitPoint point = solveHyperbolic(c.e, c.q, c.t);
    const bool finite = std::isfinite(point.trueAnomaly) && std::isfinite(point.radius);
    EXPECT_EQ(finite, c.finite) << point.trueAnomaly << " " << point.radius;
    if (finite) {
      EXPECT_GT(point.radius, 0.0f);
    }
  }
}

// The turn of J2000.0 elements to 1950.0, frozen: the values of the second
// implementation (tests/reference/golden_positions.py); accuracy_test checks
// the turned orbit against ERFA's precession to 0.5 arcsecond. The node of a
// zero-inclination orbit, a polar and a retrograde one, angles next to
// 360 degrees and a pole-on retrograde orbit.
TEST(EquinoxTurn, FrozenValues) {
  struct Case {
    float w, node, i;
    float w1950, node1950, i1950;
  };
  const Case cases[] = {
      {0.0f, 0.0f, 0.0f, 0x1.72034cp+7f, 0x1.5c971ep+7f, 0x1.abb504p-8f},
      {111.8466f, 58.1440f, 162.2421f, 0x1.bf4f6p+6f, 0x1.cb6b56p+5f, 0x1.447a72p+7f},
      {72.5f, 305.25f, 90.0f, 0x1.22051ap+6f, 0x1.308d34p+8f, 0x1.67fbaep+6f},
      {359.9999f, 359.9999f, 0.0001f, 0x1.722b0ap+7f, 0x1.5c6f48p+7f, 0x1.a52dccp-8f},
      {180.0f, 0.0001f, 179.9999f, 0x1.5e25ep+7f, 0x1.62602cp+8f, 0x1.67fc9ap+7f},
      {12.7963f, 0.0f, 180.0f, 0x1.f28dp+2f, 0x1.624b8ep+8f, 0x1.67fca8p+7f},
  };
  for (const Case& c : cases) {
    CometElements j2000;
    j2000.equinox = Equinox::J2000;
    j2000.argOfPerihelion = c.w;
    j2000.ascendingNode = c.node;
    j2000.inclination = c.i;
    j2000.eccentricity = 0.5f;
    const CometElements turned = toEquinox1950(j2000);
    EXPECT_EQ(turned.argOfPerihelion, c.w1950) << c.w << " " << c.node << " " << c.i;
    EXPECT_EQ(turned.ascendingNode, c.node1950) << c.w << " " << c.node << " " << c.i;
    EXPECT_EQ(turned.inclination, c.i1950) << c.w << " " << c.node << " " << c.i;
    EXPECT_EQ(turned.equinox, Equinox::B1950);
    EXPECT_EQ(turned.eccentricity, 0.5f);
  }
}

TEST(Orientation, ZeroAnglesGiveTheEclipticAxes) {
  CometElements elements;
  float obliquity = 0.0f;
  const OrientationVectors o = orientationVectors(elements, obliquity);
  EXPECT_EQ(obliquity, static_cast<float>(static_cast<double>(kPi / 180.0f) * 23.4457889));
  EXPECT_NEAR(obliquity, 0.4092062f, 5e-8f);
  EXPECT_EQ(o.P.x, 1.0f);
  EXPECT_EQ(o.P.y, 0.0f);
  EXPECT_EQ(o.P.z, 0.0f);
  EXPECT_EQ(o.Q.x, 0.0f);
  EXPECT_EQ(o.Q.y, cosine(obliquity));
  EXPECT_EQ(o.Q.z, sine(obliquity));
  EXPECT_NEAR(o.Q.y, 0.917437f, 5e-7f);
  EXPECT_NEAR(o.Q.z, 0.397881f, 5e-7f);
}

// The retrograde orbit of 1986, to the six decimals given for it.
TEST(Orientation, RetrogradeOrbit) {
  CometElements elements;
  elements.argOfPerihelion = 111.8466f;
  elements.ascendingNode = 58.1440f;
  elements.inclination = 162.2421f;
  float obliquity = 0.0f;
  const OrientationVectors o = orientationVectors(elements, obliquity);
  const float tolerance = 6e-7f;
  EXPECT_NEAR(o.P.x, 0.554413f, tolerance);
  EXPECT_NEAR(o.P.y, -0.830636f, tolerance);
  EXPECT_NEAR(o.P.z, -0.051668f, tolerance);
  EXPECT_NEAR(o.Q.x, -0.790895f, tolerance);
  EXPECT_NEAR(o.Q.y, -0.506529f, tolerance);
  EXPECT_NEAR(o.Q.z, -0.343385f, tolerance);
}

// P and Q are orthonormal, P x Q is the orbit's pole, and the heliocentric
// vector's length is the orbit point's radius: a swapped sign or term anywhere
// in the orientation or the heliocentric vector breaks one of these.
TEST(Orientation, ConsistentGeometry) {
  struct Angles {
    float w, node, i;
  };
  const Angles orbits[] = {{111.8466f, 58.144f, 162.2421f}, {0.0f, 0.0f, 0.0f},
                           {30.0f, 200.0f, 45.0f}, {300.5f, 10.25f, 95.0f},
                           {185.0f, 359.0f, 5.0f}};
  const double eps = 23.4457889 * M_PI / 180.0;
  for (const Angles& a : orbits) {
    CometElements elements;
    elements.argOfPerihelion = a.w;
    elements.ascendingNode = a.node;
    elements.inclination = a.i;
    float obliquity = 0.0f;
    const OrientationVectors o = orientationVectors(elements, obliquity);
    const auto dot = [](const Vector3& u, const Vector3& v) {
      return static_cast<double>(u.x) * v.x + static_cast<double>(u.y) * v.y +
             static_cast<double>(u.z) * v.z;
    };
    EXPECT_NEAR(dot(o.P, o.P), 1.0, 1e-6);
    EXPECT_NEAR(dot(o.Q, o.Q), 1.0, 1e-6);
    EXPECT_NEAR(dot(o.P, o.Q), 0.0, 1e-6);

    // The orbit's pole in ecliptic coordinates, turned by the obliquity.
    const double i = a.i * M_PI / 180.0, node = a.node * M_PI / 180.0;
    const double px = std::sin(i) * std::sin(node), py0 = -std::sin(i) * std::cos(node),
                 pz0 = std::cos(i);
    const double py = py0 * std::cos(eps) - pz0 * std::sin(eps);
    const double pz = py0 * std::sin(eps) + pz0 * std::cos(eps);
    const double cx = static_cast<double>(o.P.y) * o.Q.z - static_cast<double>(o.P.z) * o.Q.y;
    const double cy = static_cast<double>(o.P.z) * o.Q.x - static_cast<double>(o.P.x) * o.Q.z;
    const double cz = static_cast<double>(o.P.x) * o.Q.y - static_cast<double>(o.P.y) * o.Q.x;
    EXPECT_NEAR(cx, px, 2e-6);
    EXPECT_NEAR(cy, py, 2e-6);
    EXPECT_NEAR(cz, pz, 2e-6);

    for (float v : {0.0f, 0.7f, 2.0f, 3.0f, 4.5f, 6.0f}) {
      const OrbitPoint point{v, 1.75f};
      const Vector3 h = heliocentricVector(o, point);
      EXPECT_NEAR(std::sqrt(dot(h, h)), 1.75, 1.75 * 1e-6);
    }
    const Vector3 atPerihelion = heliocentricVector(o, {0.0f, 1.75f});
    EXPECT_EQ(atPerihelion.x, o.P.x * 1.75f);
    EXPECT_EQ(atPerihelion.y, o.P.y * 1.75f);
    EXPECT_EQ(atPerihelion.z, o.P.z * 1.75f);
    const Vector3 quarter = heliocentricVector(o, {kPi * 0.5f, 2.0f});
    EXPECT_NEAR(quarter.x, o.Q.x * 2.0f, 1e-6f);
    EXPECT_NEAR(quarter.y, o.Q.y * 2.0f, 1e-6f);
    EXPECT_NEAR(quarter.z, o.Q.z * 2.0f, 1e-6f);
  }
}

}  // namespace
}  // namespace cometpos

// Two-body motion against the per-conic Kepler reference in long double.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "precise/orbit.h"
#include "tests/precise/kepler_reference.h"

namespace cometpos::precise {
namespace {

using test::LD;
using test::Vec3L;

struct Case {
  double q, e, w, node, inc, dt;
};

// Every eccentricity class, the borders of the parabola included, at
// perihelion distances 0.01 to 30 AU, up to 20 years either side.
std::vector<Case> twoBodyCases() {
  const double es[] = {0.0, 0.3, 0.9, 0.999, 1.0 - 1e-8, 1.0, 1.0 + 1e-8, 1.2, 3.0, 10.0};
  const double qs[] = {0.01, 0.3, 1.0, 5.0, 30.0};
  const double dts[] = {-7300.0, -400.0, -30.0, -1.0, 0.0, 0.3, 5.0, 90.0, 1200.0, 7300.0};
  std::vector<Case> cases;
  int n = 0;
  for (double e : es) {
    for (double q : qs) {
      for (double dt : dts) {
        cases.push_back({q, e, (n * 47) % 360 + 0.25, (n * 113) % 360 + 0.5, (n * 29) % 180 + 0.125, dt});
        ++n;
      }
    }
  }
  return cases;
}

// The places' solution, and the screen's quick one (its Stumpff series by
// multiplications), against the same reference.
TEST(TwoBody, MatchesKeplerEquationsInLongDouble) {
  using Solution = std::optional<StateVector> (*)(const PreparedOrbit&, double, double&);
  for (const Solution solution : {Solution{heliocentricJ2000EquatorialAfterPerihelion},
                                  Solution{quickHeliocentricJ2000EquatorialAfterPerihelion}}) {
    double worstPosition = 0.0, worstVisViva = 0.0, worstMomentum = 0.0;
    for (const Case& c : twoBodyCases()) {
      const PreparedOrbit orbit =
          prepareOrbit({TwoPartJd{2451545.0, 0.0}, c.q, c.e, c.w, c.node, c.inc});
      double anomaly = std::numeric_limits<double>::quiet_NaN();
      const auto state = solution(orbit, daysFromPerihelion(orbit, TwoPartJd{2451545.0, c.dt}), anomaly);
      ASSERT_TRUE(state) << "q=" << c.q << " e=" << c.e << " dt=" << c.dt;
      const test::ReferenceElements ref{c.q, c.e, c.w, c.node, c.inc};
      const Vec3L expected = test::referenceHeliocentric(ref, c.dt);
      const Vec3L got{state->position[0], state->position[1], state->position[2]};
      const Vec3L vel{state->velocity[0], state->velocity[1], state->velocity[2]};
      const LD r = test::norm(expected);
      const LD positionError = test::norm(test::sub(got, expected)) / r;
      // The velocity by the integrals of the motion: vis-viva, and the angular
      // momentum vector sqrt(mu q (1 + e)) along the orbit's pole.
      const LD mu = test::kGaussL * test::kGaussL;
      const LD v2 = test::dot(vel, vel);
      const LD rGot = test::norm(got);  // the velocity belongs with the position returned
      const LD visViva = std::fabs(v2 - mu * (2.0L / rGot - (1.0L - c.e) / c.q)) /
                         (mu * (2.0L / rGot + std::fabs(1.0L - c.e) / c.q));
      const Vec3L pole = test::planeToEquatorJ2000(ref, {0.0L, 0.0L, 1.0L});
      const LD h = std::sqrt(mu * c.q * (1.0L + c.e));
      const Vec3L momentum = test::cross(got, vel);
      // (relative to |r| |v|: the cross product's own rounding)
      const LD momentumError =
          test::norm(test::sub(momentum, {h * pole.x, h * pole.y, h * pole.z})) / (rGot * std::sqrt(v2));
      // dt, and an elliptic orbit's period, carry about 1e-16 relative in
      // double: the position is uncertain by |v| 1e-16 |dt| (1e-11 relative
      // after 20000 revolutions of q = 0.01, e = 0 in 20 years).
      const LD tolerance = 1e-13L + 1e-15L * std::fabs(c.dt) * std::sqrt(v2) / r;
      EXPECT_LT(positionError, tolerance) << "q=" << c.q << " e=" << c.e << " dt=" << c.dt;
      EXPECT_LT(visViva, 1e-12L) << "q=" << c.q << " e=" << c.e << " dt=" << c.dt;
      EXPECT_LT(momentumError, 1e-12L) << "q=" << c.q << " e=" << c.e << " dt=" << c.dt;
      worstPosition = std::fmax(worstPosition, static_cast<double>(positionError));
      worstVisViva = std::fmax(worstVisViva, static_cast<double>(visViva));
      worstMomentum = std::fmax(worstMomentum, static_cast<double>(momentumError));
    }
    std::printf("two-body: max relative position error %.2e, vis-viva %.2e, angular momentum %.2e\n",
                worstPosition, worstVisViva, worstMomentum);
  }
}

TEST(TwoBody, ContinuousAcrossTheParabola) {
  // e = 1 - 1e-8, 1 and 1 + 1e-8 differ in position by about 1e-8 relative
  // at most: no jump at the change of conic.
  for (double dt : {-3000.0, -10.0, 0.7, 400.0}) {
    double pos[3][3];
    int k = 0;
    for (double e : {1.0 - 1e-8, 1.0, 1.0 + 1e-8}) {
      const auto s = heliocentricJ2000Equatorial(
          prepareOrbit({TwoPartJd{2451545.0, 0.0}, 0.5, e, 10.0, 20.0, 30.0}), TwoPartJd{2451545.0, dt});
      ASSERT_TRUE(s);
      for (int i = 0; i < 3; ++i) pos[k][i] = s->position[i];
      ++k;
    }
    for (int i = 0; i < 3; ++i) {
      const double scale = std::fabs(pos[1][0]) + std::fabs(pos[1][1]) + std::fabs(pos[1][2]);
      EXPECT_NEAR(pos[0][i], pos[1][i], 1e-6 * scale) << dt;
      EXPECT_NEAR(pos[2][i], pos[1][i], 1e-6 * scale) << dt;
    }
  }
}

TEST(TwoBody, NoResultForAbsurdInput) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const TwoPartJd t0{2451545.0, 0.0};
  struct Bad {
    EclipticJ2000Elements el;
    TwoPartJd at;
  };
  const Bad bad[] = {
      {{t0, 0.0, 0.5, 0, 0, 0}, t0},       {{t0, -1.0, 0.5, 0, 0, 0}, t0},
      {{t0, 1.0, -0.1, 0, 0, 0}, t0},      {{t0, nan, 0.5, 0, 0, 0}, t0},
      {{t0, 1.0, inf, 0, 0, 0}, t0},       {{t0, 1.0, 0.5, nan, 0, 0}, t0},
      {{{nan, 0.0}, 1.0, 0.5, 0, 0, 0}, t0}, {{t0, 1.0, 0.5, 0, 0, 0}, {nan, 0.0}},
      {{t0, 1.0, 0.5, 0, 0, 0}, {inf, 0.0}}, {{t0, 1.0, 1.5, 0, 0, 0}, {2451545.0, 2e8}},
      {{t0, 1e300, 0.5, 0, 0, 0}, t0},
  };
  for (const Bad& b : bad) EXPECT_FALSE(heliocentricJ2000Equatorial(prepareOrbit(b.el), b.at));
}

TEST(TwoBody, FiniteOrNothingAtTheExtremes) {
  // Extreme but finite input: the solver ends (bounded iterations) with a
  // finite state or none, never NaN.
  for (double q : {1e-6, 1e-3, 1e5}) {
    for (double e : {0.0, 1.0 - 1e-15, 1.0, 1.0 + 1e-15, 50.0, 1e4}) {
      for (double dt : {-9.9e7, -1e5, -1e-9, 1e-9, 3.3e4, 9.9e7}) {
        const auto s = heliocentricJ2000Equatorial(prepareOrbit({{2451545.0, 0.0}, q, e, 1, 2, 3}),
                                                   TwoPartJd{2451545.0, dt});
        if (!s) continue;
        for (int i = 0; i < 3; ++i) {
          EXPECT_TRUE(std::isfinite(s->position[i]) && std::isfinite(s->velocity[i]))
              << q << " " << e << " " << dt;
        }
      }
    }
  }
}

}  // namespace
}  // namespace cometpos::precise

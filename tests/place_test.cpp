#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "classic/place/elongation_magnitude.h"
#include "classic/place/geocentric_place.h"

namespace cometpos {
namespace {

TEST(GeocentricPlace, WorkedExample) {
  const SkyPosition p = geocentricPlace({0.5f, -0.8f, -0.35f}, {0.3f, 0.2f, 0.1f}, 1.25f);
  // The stated decimals, and the exact bits of the second implementation.
  EXPECT_NEAR(p.rightAscension, 21.58745f, 6e-6f);
  EXPECT_NEAR(p.declination, -13.81253f, 6e-6f);
  EXPECT_NEAR(p.earthDistance, 1.030776f, 6e-7f);
  EXPECT_EQ(p.rightAscension, 0x1.59662ep+4f);
  EXPECT_EQ(p.declination, -0x1.ba003cp+3f);
  EXPECT_EQ(p.earthDistance, 0x1.07e0f6p+0f);
  EXPECT_EQ(p.sunDistance, 1.25f);
}

// The rotation's rows apply to the vector before rotation.
TEST(RotateToFrame2000, RowsOfTheMatrix) {
  const Vector3 x = rotateToFrame2000({1.0f, 0.0f, 0.0f});
  const Vector3 y = rotateToFrame2000({0.0f, 1.0f, 0.0f});
  const Vector3 z = rotateToFrame2000({0.0f, 0.0f, 1.0f});
  EXPECT_EQ(x.x, 0.9999257f);
  EXPECT_EQ(x.y, 0.0111789f);
  EXPECT_EQ(x.z, 0.004859f);
  EXPECT_EQ(y.x, -0.0111789f);
  EXPECT_EQ(y.y, 0.9999375f);
  EXPECT_EQ(y.z, -0.0000272f);
  EXPECT_EQ(z.x, -0.004859f);
  EXPECT_EQ(z.y, -0.0000272f);
  EXPECT_EQ(z.z, 0.9999882f);
}

struct QuadrantCase {
  const char* name;
  Vector3 geocentric1950;
  float minHours, maxHours;
};

// The right ascension lands in the hour range of its quadrant.
TEST(GeocentricPlace, RightAscensionQuadrants) {
  const QuadrantCase cases[] = {
      {"x > 0, y > 0", {1.0f, 0.5f, 0.2f}, 0.0f, 6.0f},
      {"x < 0, y > 0", {-1.0f, 0.5f, 0.2f}, 6.0f, 12.0f},
      {"x < 0, y < 0", {-1.0f, -0.5f, -0.2f}, 12.0f, 18.0f},
      {"x > 0, y < 0", {1.0f, -0.5f, -0.2f}, 18.0f, 24.0f},
  };
  for (const QuadrantCase& c : cases) {
    const SkyPosition p = geocentricPlace(c.geocentric1950, {}, 1.0f);
    EXPECT_GT(p.rightAscension, c.minHours) << c.name;
    EXPECT_LT(p.rightAscension, c.maxHours) << c.name;
  }
}

// Zero divisors: a turned x of exactly 0 gives 6 or 18 hours; a turned x and y
// whose squares vanish give the poles.
TEST(GeocentricPlace, ZeroDivisors) {
  // (0.0111789, 0.9999257) turns to x = 0 exactly: the two products are equal.
  const SkyPosition north = geocentricPlace({0.0111789f, 0.9999257f, 0.0f}, {}, 1.0f);
  EXPECT_EQ(north.rightAscension, 6.0f);
  const SkyPosition south = geocentricPlace({-0.0111789f, -0.9999257f, 0.0f}, {}, 1.0f);
  EXPECT_EQ(south.rightAscension, 18.0f);
  EXPECT_EQ(geocentricPlace({0.0f, 0.0f, 1e-25f}, {}, 1.0f).declination, 90.0f);
  EXPECT_EQ(geocentricPlace({0.0f, 0.0f, -1e-25f}, {}, 1.0f).declination, -90.0f);
}

// The elongation and the magnitude against the same formulas in double.
TEST(SkyFigures, ElongationAndMagnitudeFormulas) {
  std::mt19937 random(3);
  std::uniform_real_distribution<double> coordinate(-3, 3);
  for (int n = 0; n < 10000; ++n) {
    const Vector3 sun{static_cast<float>(coordinate(random)), static_cast<float>(coordinate(random)),
                      static_cast<float>(coordinate(random))};
    const Vector3 comet{static_cast<float>(coordinate(random)), static_cast<float>(coordinate(random)),
                        static_cast<float>(coordinate(random))};
    const double s[3] = {sun.x, sun.y, sun.z};
    const double g[3] = {s[0] + comet.x, s[1] + comet.y, s[2] + comet.z};
    const double cosine = (s[0] * g[0] + s[1] * g[1] + s[2] * g[2]) /
                          (std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]) *
                           std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]));
    const double expected = std::acos(std::max(-1.0, std::min(1.0, cosine))) * 180 / M_PI;
    ASSERT_NEAR(elongation(sun, comet), expected, 1e-3) << n;
  }
  const Vector3 sun{1, 0, 0};
  EXPECT_NEAR(elongation(sun, {1, 0, 0}), 0.0, 1e-6);     // beyond the Sun
  EXPECT_NEAR(elongation(sun, {-2, 0, 0}), 180.0, 1e-5);  // opposite it
  EXPECT_NEAR(elongation(sun, {-1, 1, 0}), 90.0, 1e-5);
  for (const auto& [h, slope, delta, r] : {std::tuple{5.0f, 6.0f, 1.611f, 0.868f},
                                           std::tuple{-2.0f, 4.0f, 43.27f, 43.62f},
                                           std::tuple{11.0f, 4.0f, 0.2f, 3.5f}}) {
    const double expected = h + 5 * std::log10(static_cast<double>(delta)) +
                            2.5 * slope * std::log10(static_cast<double>(r));
    EXPECT_NEAR(classicTotalMagnitude(h, slope, delta, r), expected, 2e-5);
  }
}

}  // namespace
}  // namespace cometpos

#include <gtest/gtest.h>

#include "place/geocentric_place.h"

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

}  // namespace
}  // namespace cometpos

#include <gtest/gtest.h>

#include "classic/sun/sun_arguments.h"
#include "classic/sun/sun_vector.h"

namespace cometpos {
namespace {

constexpr float kR = 0.017453292f;  // degrees to radians, as the Sun's angles use it

TEST(RevolutionAngle, WholeRevolutionsDropTowardsMinusInfinity) {
  EXPECT_EQ(revolutionAngle(162.0f, -0.25f), 180.0f);  // q = -40.5, INT -41
  EXPECT_EQ(revolutionAngle(53.0f, -0.25f), 270.0f);   // q = -13.25, INT -14
  EXPECT_EQ(revolutionAngle(100.0f, -0.25f), 0.0f);
  EXPECT_EQ(revolutionAngle(8.0f, 0.3125f), 180.0f);
  EXPECT_EQ(revolutionAngle(1336.0f, 1.0f), 0.0f);
}

// At JD 2415020.0 T is 0 and every revolution angle 0: each angle is its base
// constant rounded to single, the longitudes raised by the precession 0.698095.
TEST(SunArguments, AtTheOriginOfTime) {
  const SunArguments a = sunArguments({2415020.0f, 0.0f});
  const float precession = -0.499998f * 1.396195f;
  EXPECT_NEAR(precession, -0.698095f, 5e-7f);
  const double p = static_cast<double>(precession);
  EXPECT_EQ(a.centuries, 0.0f);
  EXPECT_EQ(a.sunMeanAnomaly, static_cast<float>(358.475833) * kR);
  EXPECT_EQ(a.sunMeanLongitude, static_cast<float>(279.696678 - p) * kR);
  EXPECT_EQ(a.moonMeanLongitude, static_cast<float>(270.434164 - p) * kR);
  EXPECT_EQ(a.venusMeanAnomaly, static_cast<float>(212.603219) * kR);
  EXPECT_EQ(a.marsMeanAnomaly, static_cast<float>(319.529425) * kR);
  EXPECT_EQ(a.jupiterMeanAnomaly, static_cast<float>(225.444651) * kR);
}

// At JD 2451545.0 T is exactly 1, so every revolution angle is 0 and only the
// bases and the T coefficients remain.
TEST(SunArguments, AtJ2000) {
  const SunArguments a = sunArguments({2451545.0f, 0.0f});
  ASSERT_EQ(a.centuries, 1.0f);
  const float precession = (1.0f - 0.499998f) * (0.000308f + 1.396195f);
  EXPECT_NEAR(precession, 0.698254f, 5e-7f);
  const double p = static_cast<double>(precession);
  const auto wide = [](float v) { return static_cast<double>(v); };
  EXPECT_EQ(a.sunMeanAnomaly, ((-0.95025f - 0.00015f) + static_cast<float>(358.475833)) * kR);
  EXPECT_EQ(a.sunMeanLongitude,
            ((0.000303f + 0.76892f) + static_cast<float>(279.696678 - p)) * kR);
  EXPECT_EQ(a.moonMeanLongitude,
            static_cast<float>(wide(static_cast<float>(270.434164 - p)) +
                               (307.883142 - wide(0.001133f))) * kR);
  EXPECT_EQ(a.venusMeanAnomaly,
            static_cast<float>(wide(static_cast<float>(212.603219)) +
                               (wide(0.001286f) + 197.803875)) * kR);
  EXPECT_EQ(a.marsMeanAnomaly, ((0.000181f + 59.8585f) + static_cast<float>(319.529425)) * kR);
  EXPECT_EQ(a.jupiterMeanAnomaly,
            static_cast<float>(wide(static_cast<float>(225.444651)) + 154.906654) * kR);
  // The Moon's longitude goes on unreduced, near 578 degrees.
  EXPECT_NEAR(a.moonMeanLongitude / kR, 578.0f, 0.5f);
}

// All angles zero and T = 0: every sine term vanishes and every cosine term
// is its bare coefficient, so the signs and the order of the table show.
TEST(SunVector, AllArgumentsZero) {
  const Vector3 v = sunVector(SunArguments{});
  float x = 0.000011f;
  x = x + 0.000011f;
  x = x - 0.000012f;
  x = x - 0.000012f;
  x = x + 0.000012f;
  x = x - 0.000014f;
  x = x + 0.000017f;
  x = x + 0.000035f;
  x = x + 0.000105f;
  x = x + 0.008374f;
  x = x - 0.025127f;
  x = x + 0.99986f;
  EXPECT_EQ(v.x, x);
  EXPECT_EQ(v.y, -0.000017f - 0.000024f);
  EXPECT_EQ(v.z, -0.00001f);
}

// Exact bits from the second implementation of the rules
// (tests/reference/golden_positions.py) at dates from 1600 to 2100.
TEST(SunVector, ExactAtReferenceDates) {
  struct Case {
    JulianDate date;
    Vector3 expected;
  };
  const Case cases[] = {
      {{2451545.0f, 0.0f}, {0x1.529808p-3f, -0x1.c74e48p-1f, -0x1.8aef1ap-2f}},
      {{2415020.0f, 0.0f}, {0x1.697944p-3f, -0x1.c6597cp-1f, -0x1.8a16c2p-2f}},
      {{2446470.0f, 0x1.eb02p-1f}, {0x1.827144p-1f, -0x1.2a80fcp-1f, -0x1.02e61cp-2f}},
      {{2305447.0f, 0.5f}, {0x1.024d32p-2f, -0x1.be5ebep-1f, -0x1.83244ap-2f}},
      {{2488069.0f, 0.25f}, {0x1.2163p-3f, -0x1.c91f36p-1f, -0x1.8c8364p-2f}},
  };
  for (const Case& c : cases) {
    const Vector3 v = sunVector(sunArguments(c.date));
    EXPECT_EQ(v.x, c.expected.x) << c.date.whole;
    EXPECT_EQ(v.y, c.expected.y) << c.date.whole;
    EXPECT_EQ(v.z, c.expected.z) << c.date.whole;
  }
}

}  // namespace
}  // namespace cometpos

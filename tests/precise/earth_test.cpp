// The interpolating Earth evaluator against eraEpv00 called directly.
#include <erfa.h>
#include <gtest/gtest.h>

#include <cmath>

#include "precise/earth.h"

namespace cometpos::precise {
namespace {

struct Errors {
  double position = 0.0, velocity = 0.0;
};

void compare(const EarthState& got, TwoPartJd tt, Errors& worst) {
  double pvh[2][3], pvb[2][3];
  (void)eraEpv00(tt.jd1, tt.jd2, pvh, pvb);
  for (int i = 0; i < 3; ++i) {
    worst.position = std::fmax(worst.position, std::fabs(got.heliocentricPosition[i] - pvh[0][i]));
    worst.position = std::fmax(worst.position, std::fabs(got.barycentricPosition[i] - pvb[0][i]));
    worst.velocity = std::fmax(worst.velocity, std::fabs(got.heliocentricVelocity[i] - pvh[1][i]));
    worst.velocity = std::fmax(worst.velocity, std::fabs(got.barycentricVelocity[i] - pvb[1][i]));
  }
}

TEST(EarthEphemeris, InterpolatedTablesMatchEraEpv00) {
  // Hourly forward and backward, daily and every 15 minutes, at epochs from
  // 1900 to 2100, with dates given as J2000-based or MJD-based two-part dates.
  struct Run {
    double jd1, jd2, step;
    int rows;
  };
  const Run runs[] = {
      {2415030.5, 0.0, 1.0 / 24.0, 24 * 70},  {2451545.0, 0.3, -1.0 / 24.0, 24 * 70},
      {2400000.5, 60000.2, 1.0, 400},         {2488000.5, 0.0, 1.0 / 96.0, 96 * 40},
      {2469000.0, 0.77, -1.0, 400},           {2433282.5, -0.123, 0.5, 300},
  };
  Errors worst;
  for (const Run& run : runs) {
    EarthEphemeris eph;
    for (int k = 0; k < run.rows; ++k) {
      const TwoPartJd tt{run.jd1, run.jd2 + run.step * k};
      compare(earthAt(eph, tt), tt, worst);
    }
  }
  std::printf("interpolated Earth: max position error %.2e AU, velocity %.2e AU/day\n", worst.position,
              worst.velocity);
  EXPECT_LT(worst.position, 1e-10);
  EXPECT_LT(worst.velocity, 1e-11);
}

TEST(EarthEphemeris, SparseDatesAreDirectCalls) {
  // Dates three or more days apart, or jumping about, build no segment: each is eraEpv00's
  // own value (and costs one call).
  EarthEphemeris eph;
  const double offsets[] = {0.0, 5.0, 10.0, -3000.0, 17000.0, 17003.0, 17006.0, -20000.0};
  for (double d : offsets) {
    const TwoPartJd tt{2451545.0, d};
    const EarthState got = earthAt(eph, tt);
    const EarthState direct = earthAt(tt);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(got.heliocentricPosition[i], direct.heliocentricPosition[i]) << d;
      EXPECT_EQ(got.barycentricVelocity[i], direct.barycentricVelocity[i]) << d;
    }
  }
  EXPECT_FALSE(eph.haveSegment);
}

}  // namespace
}  // namespace cometpos::precise

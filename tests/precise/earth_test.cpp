// The Earth's evaluator and its compiled table against eraEpv00 called directly.
#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>

#include <cmath>

#include "precise/earth.h"
#include "precise/earth_table.h"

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

TEST(EarthEphemeris, ADatesFiguresDependOnTheDateAlone) {
  // The same dates asked one by one from fresh evaluators, in order, and
  // jumping about (sparse steps, back and forth, segment ends, years outside
  // the table): the same bits each way, each within the tolerance of eraEpv00.
  const double offsets[] = {0.0,     5.0,     10.0,    -3000.0, 17000.0, 17003.0, 17006.0, -20000.0, 31.999999,
                            32.0,    -32.0,   -0.5,    -36890.0, 36890.0, 40000.0, -40000.0, 36523.7, -36524.9};
  EarthEphemeris jumping;
  Errors worst;
  for (double d : offsets) {
    const TwoPartJd tt{2451545.0, d};
    EarthEphemeris fresh;
    const EarthState alone = earthAt(fresh, tt);
    const EarthState got = earthAt(jumping, tt);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(got.heliocentricPosition[i], alone.heliocentricPosition[i]) << d;
      EXPECT_EQ(got.heliocentricVelocity[i], alone.heliocentricVelocity[i]) << d;
      EXPECT_EQ(got.barycentricPosition[i], alone.barycentricPosition[i]) << d;
      EXPECT_EQ(got.barycentricVelocity[i], alone.barycentricVelocity[i]) << d;
    }
    compare(got, tt, worst);
  }
  EXPECT_LT(worst.position, 1e-10);
  EXPECT_LT(worst.velocity, 1e-11);
}

TEST(EarthEphemeris, TheCompiledTableIsTheFitItself) {
  // Segments at both ends of the table and through it against the fit made
  // here: exact, so that the years inside and outside it join seamlessly.
  for (long s : {0L, 1L, 700L, 1142L, kEarthTableSegments - 1}) {
    double fitted[kEarthTerms][6];
    fitEarthSegment(kEarthTableFirstIndex + s, fitted);
    for (int j = 0; j < kEarthTerms; ++j) {
      for (int c = 0; c < 6; ++c) ASSERT_EQ(kEarthTable[s][j][c], fitted[j][c]) << s << " " << j << " " << c;
    }
  }
  // The table covers 1900 to 2100.
  EXPECT_LE(ERFA_DJ00 + kEarthTableFirstIndex * kEarthSpanDays, 2415020.5);
  EXPECT_GE(ERFA_DJ00 + (kEarthTableFirstIndex + kEarthTableSegments) * kEarthSpanDays, 2488434.5);
}

}  // namespace
}  // namespace cometpos::precise

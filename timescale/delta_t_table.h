// The measured ΔT tables compiled into the program (generated at build time
// from timescale/data/ by delta_t_table_generator). Internal to delta_t.cpp.
#pragma once

#include <cstddef>

namespace cometpos::delta_t_table {

// Measured values from 1956.0 (USNO historic_deltat.data, half-yearly, to
// 1973.0; IERS finals2000A.all, daily, 1973-01-02 to 2023-09-16, the last
// year predicted), resampled on a uniform grid: kMeasuredSeconds[i] is
// TT - UT1 in seconds at the TT Julian date kMeasuredFirstTtJd + i * kMeasuredStepDays.
extern const double kMeasuredFirstTtJd;
extern const double kMeasuredStepDays;
extern const std::size_t kMeasuredCount;
extern const double kMeasuredSeconds[];

// Morrison, Stephenson, Hohenkerk & Zawilski (2021) Table S15: from year
// `from` to year `to`, Delta T = a[0] + a[1] t + a[2] t^2 + a[3] t^3 seconds,
// t = (year - from) / (to - from). Contiguous and ascending.
struct SplineSegment {
  double from;
  double to;
  double a[4];
};
extern const std::size_t kSplineCount;
extern const SplineSegment kSpline[];

}  // namespace cometpos::delta_t_table

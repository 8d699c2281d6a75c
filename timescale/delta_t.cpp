#include "timescale/delta_t.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "timescale/delta_t_table.h"

namespace cometpos {
namespace {

using delta_t_table::kMeasuredCount;
using delta_t_table::kMeasuredFirstTtJd;
using delta_t_table::kMeasuredSeconds;
using delta_t_table::kMeasuredStepDays;
using delta_t_table::kSpline;
using delta_t_table::kSplineCount;

constexpr double kJ2000 = 2451545.0;
constexpr double kDaysPerYear = 365.25;
// Width of the cubics joining the splines and the measured values to the
// long-term parabola.
constexpr double kJoinYears = 800.0;

double yearOf(double jd) { return 2000.0 + (jd - kJ2000) / kDaysPerYear; }

struct ValueSlope {
  double value;  // s
  double slope;  // s / year
};

ValueSlope parabola(double year) {
  const double u = (year - 1825.0) / 100.0;
  return {-320.0 + 32.5 * u * u, 0.65 * u};
}

ValueSlope segmentAt(std::size_t i, double year) {
  const auto& s = kSpline[i];
  const double width = s.to - s.from;
  const double t = (year - s.from) / width;
  const double* a = s.a;
  return {a[0] + t * (a[1] + t * (a[2] + t * a[3])), (a[1] + t * (2.0 * a[2] + t * 3.0 * a[3])) / width};
}

// The index of the spline segment with from <= year < to (the first or the
// last segment outside the table).
std::size_t segmentOf(double year) {
  const auto* end = kSpline + kSplineCount;
  const auto* s = std::upper_bound(kSpline, end, year,
                                   [](double y, const delta_t_table::SplineSegment& g) { return y < g.to; });
  return s == end ? kSplineCount - 1 : static_cast<std::size_t>(s - kSpline);
}

// The cubic with the given values and slopes at x0 and x1, at x.
double hermite(double x, double x0, ValueSlope p0, double x1, ValueSlope p1) {
  const double h = x1 - x0;
  const double t = (x - x0) / h;
  const double t2 = t * t, t3 = t2 * t;
  return (2.0 * t3 - 3.0 * t2 + 1.0) * p0.value + (t3 - 2.0 * t2 + t) * h * p0.slope +
         (-2.0 * t3 + 3.0 * t2) * p1.value + (t3 - t2) * h * p1.slope;
}

double measuredLastJd() { return kMeasuredFirstTtJd + kMeasuredStepDays * static_cast<double>(kMeasuredCount - 1); }

double measured(double jd) {
  const double x = (jd - kMeasuredFirstTtJd) / kMeasuredStepDays;
  const auto i = std::min(static_cast<std::size_t>(std::max(x, 0.0)), kMeasuredCount - 2);
  const double f = x - static_cast<double>(i);
  return kMeasuredSeconds[i] + f * (kMeasuredSeconds[i + 1] - kMeasuredSeconds[i]);
}

}  // namespace

double deltaTSeconds(double jd) {
  if (!std::isfinite(jd)) return jd;
  const double lastJd = measuredLastJd();
  if (jd >= kMeasuredFirstTtJd && jd <= lastJd) return measured(jd);
  const double year = yearOf(jd);

  if (jd > lastJd) {
    // The future: from the last value with the last year's drift into the
    // parabola (the ends of the cubic worked out once: a table asks for
    // ΔT at every row).
    struct Join {
      double lastYear, joinYear;
      ValueSlope last, parabolaAtJoin;
    };
    static const Join join = [lastJd] {
      const double lastYear = yearOf(lastJd);
      const auto back = static_cast<std::size_t>(kDaysPerYear / kMeasuredStepDays + 0.5);
      const double drift = (kMeasuredSeconds[kMeasuredCount - 1] - kMeasuredSeconds[kMeasuredCount - 1 - back]) /
                           (static_cast<double>(back) * kMeasuredStepDays / kDaysPerYear);
      const double joinYear = lastYear + kJoinYears;
      return Join{lastYear, joinYear, {kMeasuredSeconds[kMeasuredCount - 1], drift}, parabola(joinYear)};
    }();
    if (year >= join.joinYear) return parabola(year).value;
    return hermite(year, join.lastYear, join.last, join.joinYear, join.parabolaAtJoin);
  }

  const double splineFirst = kSpline[0].from;
  if (year < splineFirst - kJoinYears) return parabola(year).value;
  if (year < splineFirst) {
    return hermite(year, splineFirst - kJoinYears, parabola(splineFirst - kJoinYears), splineFirst,
                   segmentAt(0, splineFirst));
  }

  // The splines. The segment ending where the measured values start (or
  // holding that date) takes a linear correction, zero at its start, that
  // meets the first measured value.
  const double measuredYear = yearOf(kMeasuredFirstTtJd);
  const std::size_t joining = segmentOf(std::nextafter(measuredYear, -1e9));
  const std::size_t segment = segmentOf(year);
  const double value = segmentAt(segment, year).value;
  if (segment != joining) return value;
  const double from = kSpline[segment].from;
  const double miss = kMeasuredSeconds[0] - segmentAt(segment, measuredYear).value;
  return value + miss * (year - from) / (measuredYear - from);
}

Instant instantFromUt(TwoPartJd ut1) {
  const double dt = deltaTSeconds(ut1.jd1 + ut1.jd2) / 86400.0;
  return Instant{TwoPartJd{ut1.jd1, ut1.jd2 + dt}, ut1};
}

Instant instantOfDays(double days, TimeScale scale) {
  const TwoPartJd date{kDayZeroJd, days};
  if (scale == TimeScale::ut1) return instantFromUt(date);
  return instantFromTt(date, deltaTSeconds(date.jd1 + date.jd2));
}

}  // namespace cometpos

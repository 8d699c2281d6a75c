#pragma once
// Synthetic comet tracks and graphs for the chart tests, the render check
// and the benchmark: smooth, deterministic paths with dated labels.
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "chart/brightness_graph.h"
#include "chart/finder_chart.h"

namespace cometpos::chart::samples {

// "YYYY-MM-DDT00:00" of day `day` counted from 2026-01-01 (civil calendar).
inline std::string dayLabel(int day) {
  // Days from 1970-01-01 to the civil date (H. Hinnant's algorithm), inverted.
  long z = 20454 + day + 719468;  // 2026-01-01 is day 20454 of the Unix era
  const long era = z / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long y = yoe + era * 400;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  const long d = doy - (153 * mp + 2) / 5 + 1;
  const long m = mp < 10 ? mp + 3 : mp - 9;
  if (m <= 2) ++y;
  char text[96];
  std::snprintf(text, sizeof text, "%04ld-%02ld-%02ldT00:00", y, m, d);
  return text;
}

// A track of `days` daily points from (ra0Deg, dec0Deg), moving by about
// (draDeg, ddecDeg) in all, with a gentle bend, and m1 brightening then fading.
inline std::vector<TrackPoint> track(int days, double ra0Deg, double dec0Deg, double draDeg, double ddecDeg) {
  constexpr double deg = std::numbers::pi / 180.0;
  std::vector<TrackPoint> points;
  for (int i = 0; i < days; ++i) {
    const double t = days > 1 ? static_cast<double>(i) / (days - 1) : 0.0;
    double ra = ra0Deg + draDeg * t + 0.15 * std::fabs(draDeg) * std::sin(std::numbers::pi * t);
    const double dec = dec0Deg + ddecDeg * t * t;
    ra = std::fmod(ra + 720.0, 360.0);
    const double m1 = 5.5 + 4.0 * (2.0 * t - 1.0) * (2.0 * t - 1.0);
    points.push_back({ra * deg, dec * deg, dayLabel(i), m1});
  }
  return points;
}

inline std::vector<GraphPoint> graph(int days) {
  std::vector<GraphPoint> points;
  for (int i = 0; i < days; ++i) {
    const double t = static_cast<double>(i) / std::max(1, days - 1);
    GraphPoint p{instantFromTt({2461041.5 + i, 0.0}, 69.0), dayLabel(i), 5.5 + 4.0 * (2.0 * t - 1.0) * (2.0 * t - 1.0),
                 30.0 + 80.0 * std::sin(std::numbers::pi * t), 10.0 + 40.0 * std::sin(std::numbers::pi * t)};
    if (i % 17 == 5) p.m1.reset();  // no magnitude that day
    points.push_back(p);
  }
  return points;
}

inline ChartOptions chartOptions() {
  ChartOptions options;
  options.titleLines = {"C/2026 A1 (Example) & \"friends\" <test>",
                        "2026-01-01 to 2026-04-30, daily positions at 0h TT",
                        "Elements: MPC CometEls.txt, epoch 2026-02-01"};
  return options;
}

}  // namespace cometpos::chart::samples

// A small night's altitudes and a few nights, each feature of the two
// pictures in it once: two comets (one name with XML's specials, UTF-8 and
// a control character), a break in a curve, the Moon, the four twilights,
// windows, the local clock's hours, the minimum altitude; nights with a
// gap, the minutes without the Moon, the Moon's lit fraction.
#pragma once

#include <cmath>
#include <optional>
#include <vector>

#include "chart/night_plot.h"
#include "chart/nights_graph.h"

namespace cometpos::chart::samples {

inline NightPlot smallNight() {
  NightPlot plot;
  plot.titleLines = {"Altitudes & <Bo\xc3\xb6tes>", "ctrl\x1b[31m night of 2026-01-10"};
  plot.t0 = UtDays(9506.75), plot.t1 = UtDays(9507.25);  // 2026-01-10 18h to 2026-01-11 6h UT
  plot.widthPx = 640, plot.heightPx = 420;
  const auto span = [](double start, double end) { return TimeSpan{UtDays(start), UtDays(end)}; };
  plot.twilights = {{span(9506.75, 9506.78), TwilightLevel::civil},
                    {span(9506.78, 9506.80), TwilightLevel::nautical},
                    {span(9506.80, 9506.82), TwilightLevel::astronomical},
                    {span(9506.82, 9507.18), TwilightLevel::night}};
  AltitudeCurve first{"C/2026 A1 (Example) & <x>", {}, {span(9506.85, 9506.95)}};
  AltitudeCurve second{"12P", {}, {span(9507.0, 9507.1), span(9507.15, 9507.16)}};
  for (int k = 0; k <= 24; ++k) {
    const UtDays t(9506.75 + k / 48.0);
    first.points.push_back({t, 60.0 * std::sin((k + 2) / 9.0)});
    second.points.push_back({t, k == 12 ? NAN : 40.0 - 1.5 * k});
    plot.moon.push_back({t, 25.0 - 2.0 * k});
  }
  plot.comets = {first, second};
  plot.minAltitudeDeg = 15;
  for (int h = 12; h <= 24; h += 2) {
    plot.localTicks.push_back({UtDays(9506.75 + (h - 12) / 24.0), std::to_string(h % 24) + ":00"});
  }
  plot.localAxisName = "local time, CET";
  return plot;
}

inline NightsGraph smallNights() {
  NightsGraph graph;
  graph.titleLines = {"Nights of 2026-01-01 to 2026-01-12"};
  graph.widthPx = 640, graph.heightPx = 420;
  NightSeries first{"C/2026 A1 (Example)", {}, {}, {}};
  NightSeries second{"12P", {}, {}, {}};
  for (int k = 0; k < 12; ++k) {
    graph.dates.push_back(CivilDay(9497.0 + k));
    graph.moonFractions.push_back(0.5 + 0.5 * std::cos(k / 4.0));
    first.windowMinutes.push_back(k == 5 ? std::nullopt : std::optional(200.0 + 10.0 * k));
    first.moonlessMinutes.push_back(std::max(0.0, 150.0 - 20.0 * k));
    first.bestAltitudeDeg.push_back(45.0 + k);
    second.windowMinutes.push_back(k < 3 ? std::nullopt : std::optional(60.0 + 5.0 * k));
    second.bestAltitudeDeg.push_back(k < 3 ? std::nullopt : std::optional(20.0 + 2.0 * k));
  }
  graph.comets = {first, second};
  return graph;
}

}  // namespace cometpos::chart::samples

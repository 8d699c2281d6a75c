#include "chart/brightness_graph.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "chart/chart_text.h"
#include "chart/graph_parts.h"
#include "chart/svg_page.h"
#include "chart/svg_writer.h"

namespace cometpos::chart {

namespace {

constexpr const char* kM1Colour = "#d0202a";
constexpr const char* kElongationColour = "#1f5fbf";
constexpr const char* kAltitudeColour = "#2a8a3a";

}  // namespace

std::string brightnessGraphSvg(const std::vector<GraphPoint>& points, const GraphOptions& options) {
  const PageSize page = clampedPage(options.widthPx, options.heightPx);
  const double width = page.widthPx, height = page.heightPx;

  const std::vector<std::string> titleLines = graphTitleLines(options.titleLines);
  const double margin = GraphLayout::kMarginPx;
  const double titleBottom = titleBottomPx(titleLines);

  // Time axis: the points' instants on the options' scale.
  // A point's or an estimate's time on the axis's scale.
  const auto timeOf = [&options](const auto& p) { return daysOn(p.at, options.timeScale); };
  double t0 = 1e300, t1 = -1e300;
  for (const GraphPoint& p : points) {
    if (!std::isfinite(timeOf(p))) continue;
    t0 = std::min(t0, timeOf(p)), t1 = std::max(t1, timeOf(p));
  }
  if (t0 > t1) t0 = 0, t1 = 1;
  if (t1 - t0 < 1e-9) t0 -= 0.5, t1 += 0.5;

  const double plotLeft = margin + 52, plotRight = width - margin - 16;
  const double top = titleBottom + 24, bottom = height - margin - 40;
  const double gap = 34;
  const double upperHeight = (bottom - top - gap) * 0.58;
  const auto xOf = [&](double t) { return plotLeft + Panel::along(t - t0, t1 - t0) * (plotRight - plotLeft); };

  // Magnitude axis: faint at the bottom, bright at the top.
  double mMin = 1e300, mMax = -1e300;
  double dMin = 0, dMax = 0;
  bool anyDegrees = false;
  for (const GraphPoint& p : points) {
    if (!std::isfinite(timeOf(p))) continue;
    if (p.m1 && std::isfinite(*p.m1)) mMin = std::min(mMin, *p.m1), mMax = std::max(mMax, *p.m1);
    for (const double v : {p.elongationDeg, p.bestAltitudeDeg.value_or(p.elongationDeg)}) {
      if (!std::isfinite(v)) continue;
      dMin = anyDegrees ? std::min(dMin, v) : v;
      dMax = anyDegrees ? std::max(dMax, v) : v;
      anyDegrees = true;
    }
  }
  const auto observed = [&](const GraphObservation& o) {
    const double days = timeOf(o);
    return std::isfinite(days) && days >= t0 && days <= t1 && std::isfinite(o.magnitude);
  };
  for (const GraphObservation& o : options.observations) {
    if (observed(o)) mMin = std::min(mMin, o.magnitude), mMax = std::max(mMax, o.magnitude);
  }
  if (mMin > mMax) mMin = 5, mMax = 10;
  mMin = std::floor(mMin - 0.25), mMax = std::ceil(mMax + 0.25);
  const Panel upper{plotLeft, top, plotRight, top + upperHeight, mMax, mMin};
  const double degreesLow = std::min(0.0, std::floor(dMin / 30) * 30);
  const double degreesHigh = std::max(30.0, std::ceil(dMax / 30) * 30);
  const Panel lower{plotLeft, upper.bottom + gap, plotRight, bottom, degreesLow, degreesHigh};

  SvgWriter svg;
  openSvgRoot(svg, page);
  svg.textElement("title", {}, titleLines.empty() ? std::string("Brightness") : titleLines.front());
  svg.empty("rect", {{"x", 0}, {"y", 0}, {"width", width}, {"height", height}, {"fill", "#ffffff"}});

  drawTitle(svg, titleLines);

  // Value grids and axis labels.
  const double tickFont = GraphLayout::kTickFontPx;
  drawValueAxis(svg, upper, std::max(0.5, niceStep(mMax - mMin, 6)), "", "total magnitude m1 (brighter up)");
  const double degreesSpan = degreesHigh - degreesLow;
  drawValueAxis(svg, lower, degreesSpan > 90 ? 30.0 : degreesSpan > 45 ? 15.0 : 10.0, "\u00b0", "degrees");

  // Date ticks: every k-th point, k the smallest whose labels keep apart.
  std::vector<std::size_t> timed;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (std::isfinite(timeOf(points[i]))) timed.push_back(i);
  }
  const bool allMidnight = std::all_of(points.begin(), points.end(),
                                       [](const GraphPoint& p) { return isMidnightLabel(p.label); });
  std::vector<std::size_t> ticks;
  static constexpr std::array<std::size_t, 19> kSteps{1,  2,  3,  4,   5,   7,   10,  14,   15,   20,
                                                     30, 50, 60, 100, 200, 500, 1000, 10000, 100000};
  for (std::size_t step : kSteps) {
    ticks.clear();
    double lastRight = -1e300;
    bool fits = true;
    for (std::size_t k = 0; k < timed.size(); k += step) {
      const std::size_t i = timed[k];
      const Box box = textBox(xOf(timeOf(points[i])), 0, dateText(points[i].label, allMidnight), tickFont, "middle");
      if (box.left < lastRight + 8) {
        fits = false;
        break;
      }
      lastRight = box.right;
      ticks.push_back(i);
    }
    if (fits) break;
  }
  svg.open("g", {{"class", "date-ticks"}, {"font-size", tickFont}, {"fill", "#333333"}, {"text-anchor", "middle"}});
  for (std::size_t i : ticks) {
    const double px = xOf(timeOf(points[i]));
    for (const Panel* panel : {&upper, &lower}) {
      svg.empty("line", {{"x1", px}, {"y1", panel->top}, {"x2", px}, {"y2", panel->bottom}, {"stroke", kGridColour},
                         {"stroke-width", 0.7}});
      svg.empty("line", {{"x1", px}, {"y1", panel->bottom}, {"x2", px}, {"y2", panel->bottom + 4},
                         {"stroke", "#000000"}});
    }
    svg.textElement("text", {{"x", px}, {"y", lower.bottom + 16}}, dateText(points[i].label, allMidnight));
  }
  svg.textElement("text", {{"x", (plotLeft + plotRight) / 2}, {"y", lower.bottom + 34}, {"font-size", 12}},
                  "date");
  svg.close();

  for (const Panel* panel : {&upper, &lower}) {
    svg.empty("rect", {{"class", "panel"},
                       {"x", panel->left},
                       {"y", panel->top},
                       {"width", panel->right - panel->left},
                       {"height", panel->bottom - panel->top},
                       {"fill", "none"},
                       {"stroke", "#000000"}});
  }

  // The curves: one polyline per run of points with a value.
  const auto curve = [&](const char* cls, const char* colour, const Panel& panel,
                         const std::function<std::optional<double>(const GraphPoint&)>& value) {
    std::string data;
    std::size_t run = 0;
    double lastX = 0, lastY = 0;
    const auto flush = [&] {
      if (run == 0) return;
      svg.empty("polyline", {{"class", cls}, {"points", data}, {"fill", "none"}, {"stroke", colour},
                             {"stroke-width", 1.8}, {"stroke-linejoin", "round"}});
      if (run == 1) {
        svg.empty("circle", {{"class", std::string(cls) + "-point"}, {"cx", lastX}, {"cy", lastY}, {"r", 2.2},
                             {"fill", colour}});
      }
      data.clear();
      run = 0;
    };
    for (const GraphPoint& p : points) {
      const auto v = std::isfinite(timeOf(p)) ? value(p) : std::nullopt;
      if (!v || !std::isfinite(*v)) {
        flush();
        continue;
      }
      lastX = xOf(timeOf(p)), lastY = panel.y(*v);
      appendPoint(data, lastX, lastY);
      ++run;
    }
    flush();
  };
  if (!options.observations.empty()) {
    svg.open("g", {{"class", "observations"}});
    for (const GraphObservation& o : options.observations) {
      if (!observed(o)) continue;
      const bool used = o.status == "used";
      const char* colour = used ? "#1f5fbf" : o.status == "rejected" ? "#d62728" : "#8c8c8c";
      svg.empty("circle", {{"class", "obs"}, {"data-line", SvgValue::exact(static_cast<double>(o.line))},
                           {"data-status", o.status}, {"cx", xOf(timeOf(o))}, {"cy", upper.y(o.magnitude)},
                           {"r", used ? 2.0 : 2.6}, {"fill", used ? colour : "none"}, {"stroke", colour},
                           {"stroke-width", 0.9}});
    }
    svg.close();
  }
  curve("m1", kM1Colour, upper, [](const GraphPoint& p) { return p.m1; });
  curve("elongation", kElongationColour, lower, [](const GraphPoint& p) { return std::optional(p.elongationDeg); });
  curve("altitude", kAltitudeColour, lower, [](const GraphPoint& p) { return p.bestAltitudeDeg; });

  // Legend of the lower panel.
  const bool anyAltitude =
      std::any_of(points.begin(), points.end(), [](const GraphPoint& p) { return p.bestAltitudeDeg.has_value(); });
  svg.open("g", {{"class", "legend"}, {"font-size", 11}, {"fill", "#000000"}});
  double x = lower.left + 10;
  const double ly = lower.top - 10;
  const auto entry = [&](const char* colour, const char* text) {
    svg.empty("line", {{"x1", x}, {"y1", ly - 4}, {"x2", x + 26}, {"y2", ly - 4}, {"stroke", colour},
                       {"stroke-width", 1.8}});
    svg.textElement("text", {{"x", x + 32}, {"y", ly}}, text);
    x += 32 + textWidthPx(text, 11) + 20;
  };
  entry(kElongationColour, "elongation from the Sun");
  if (anyAltitude) entry(kAltitudeColour, "best altitude in the night");
  svg.close();
  return svg.finish();
}

}  // namespace cometpos::chart

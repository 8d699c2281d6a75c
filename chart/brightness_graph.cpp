#include "chart/brightness_graph.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "chart/chart_text.h"
#include "chart/svg_page.h"
#include "chart/svg_writer.h"

namespace cometpos::chart {

namespace {

constexpr const char* kM1Colour = "#d0202a";
constexpr const char* kElongationColour = "#1f5fbf";
constexpr const char* kAltitudeColour = "#2a8a3a";
constexpr const char* kGridColour = "#d8dbe0";

struct Panel {
  double left, top, right, bottom;
  double low, high;  // axis values at the bottom and at the top
  double y(double value) const { return bottom - along(value - low, high - low) * (bottom - top); }
  // The fraction of an axis, its middle when the span is zero (values too
  // large for the span's rounding to widen it, 1e17 and more).
  static double along(double offset, double span) { return span != 0 ? offset / span : 0.5; }
};

double niceStep(double span, int wantedTicks) {
  const double raw = span / wantedTicks;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0}) {
    if (m * power >= raw) return m * power;
  }
  return 10 * power;
}

}  // namespace

std::string brightnessGraphSvg(const std::vector<GraphPoint>& points, const GraphOptions& options) {
  const PageSize page = clampedPage(options.widthPx, options.heightPx);
  const double width = page.widthPx, height = page.heightPx;

  std::vector<std::string> titleLines;
  for (const std::string& line : options.titleLines) {
    if (titleLines.size() == 4) break;
    titleLines.push_back(shownText(line, 140));
  }
  const double margin = 22, titleFirst = 18, titleOther = 12.5;
  double titleBottom = margin;
  for (std::size_t i = 0; i < titleLines.size(); ++i) titleBottom += i == 0 ? titleFirst * 1.25 : titleOther * 1.35;

  // Time axis: the points' instants on the options' scale.
  const auto timeOf = [&options](const GraphPoint& p) { return daysOn(p.at, options.timeScale); };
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

  // Title.
  double y = margin;
  svg.open("g", {{"class", "title"}, {"fill", "#000000"}});
  for (std::size_t i = 0; i < titleLines.size(); ++i) {
    y += i == 0 ? titleFirst : titleOther * 1.35;
    svg.textElement("text",
                    {{"x", margin}, {"y", y}, {"font-size", i == 0 ? titleFirst : titleOther},
                     {"font-weight", i == 0 ? "bold" : "normal"}},
                    titleLines[i]);
    if (i == 0) y += titleFirst * 0.25;
  }
  svg.close();

  // Value grids and axis labels.
  const double tickFont = 10.5;
  const auto valueAxis = [&](const Panel& panel, double step, const std::string& unit, const std::string& name) {
    svg.open("g", {{"class", "axis"}, {"font-size", tickFont}, {"fill", "#333333"}});
    const double lo = std::min(panel.low, panel.high), hi = std::max(panel.low, panel.high);
    // Counted, not stepped: a step too fine for the values' size (m1 near
    // 1e17) would not move v on. At most 100 lines.
    const double first = std::ceil(lo / step - 1e-9);
    const double count = std::min(std::floor(hi / step + 1e-9) - first + 1, 100.0);
    for (int k = 0; k < count; ++k) {
      const double v = (first + k) * step;
      const double py = panel.y(v);
      svg.empty("line", {{"x1", panel.left}, {"y1", py}, {"x2", panel.right}, {"y2", py}, {"stroke", kGridColour},
                         {"stroke-width", 0.7}});
      svg.textElement("text", {{"x", panel.left - 6}, {"y", py + 0.35 * tickFont}, {"text-anchor", "end"}},
                      fixedText(v, step < 1 ? 1 : 0) + unit);
    }
    const double cy = (panel.top + panel.bottom) / 2, cx = margin + 8;
    svg.textElement("text",
                    {{"x", cx}, {"y", cy}, {"text-anchor", "middle"}, {"font-size", 12},
                     {"transform", "rotate(-90 " + fixedText(cx, 1) + " " + fixedText(cy, 1) + ")"}},
                    name);
    svg.close();
  };
  valueAxis(upper, std::max(0.5, niceStep(mMax - mMin, 6)), "", "total magnitude m1 (brighter up)");
  const double degreesSpan = degreesHigh - degreesLow;
  valueAxis(lower, degreesSpan > 90 ? 30.0 : degreesSpan > 45 ? 15.0 : 10.0, "\u00b0", "degrees");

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

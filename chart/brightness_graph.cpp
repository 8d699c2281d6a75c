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

// Each curve and its legend entry take their colour from the same constant, so the two cannot
// drift apart.
constexpr const char* kM1Colour = "#d0202a";
constexpr const char* kElongationColour = "#1f5fbf";
constexpr const char* kAltitudeColour = "#2a8a3a";

// The layout's figures, px unless said.
constexpr double kPanelsBelowTitlePx = 24;  // the upper panel's top below the title block
constexpr double kBelowPanelsPx = 40;       // the dates and the axis's name below the lower panel
constexpr double kPanelGapPx = 34;
constexpr double kUpperShare = 0.58;        // of the panels' height: the magnitudes
constexpr double kAxisNameBelowPx = 34;
constexpr double kDateLabelGapPx = 8;       // between two dates' labels at the least
constexpr double kLegendInsetPx = 10;       // the legend's start inside the lower panel, and its baseline above it
constexpr double kCurveWidthPx = 1.8;
constexpr double kLonePointPx = 2.2;        // the mark of a run of one point
constexpr double kMagnitudeMarginMag = 0.25;  // the magnitude axis's room beyond the figures, then whole magnitudes
constexpr double kLeastMagnitudeStep = 0.5;
constexpr int kWantedMagnitudeTicks = 6;
constexpr double kDegreesStepDeg = 30;      // the degrees axis in whole steps of this, from 0 or below to 30 or above
constexpr double kShortestAxisDays = 1e-9;  // a shorter time axis is widened to a day

// The observations' marks: a used estimate filled, the others rings.
constexpr double kUsedMarkPx = 2.0;
constexpr double kOtherMarkPx = 2.6;
constexpr double kMarkStrokePx = 0.9;

// Where everything goes: the page, the shown title, the time axis (days on
// the options' scale), and the two panels.
struct BrightnessLayout {
  PageSize page;
  std::vector<std::string> title;
  TimeScale scale = TimeScale::tt;
  double t0 = 0, t1 = 1;
  PlotSides sides{0, 0};
  Panel upper{}, lower{};

  // A point's or an estimate's time on the axis's scale.
  template <class AtAnInstant>
  double timeOf(const AtAnInstant& p) const {
    return daysOn(p.at, scale);
  }
  // A time's x.
  double xOf(double t) const { return sides.left + Panel::along(t - t0, t1 - t0) * (sides.right - sides.left); }
  // An observation drawn: within the points' dates, its magnitude finite.
  bool shows(const GraphObservation& o) const {
    const double days = timeOf(o);
    return std::isfinite(days) && days >= t0 && days <= t1 && std::isfinite(o.magnitude);
  }
};

BrightnessLayout layoutOf(const std::vector<GraphPoint>& points, const GraphOptions& options) {
  BrightnessLayout l;
  l.page = clampedPage(options.widthPx, options.heightPx);
  l.title = graphTitleLines(options.titleLines);
  l.scale = options.timeScale;
  double t0 = 1e300, t1 = -1e300;
  for (const GraphPoint& p : points) {
    if (!std::isfinite(l.timeOf(p))) continue;
    t0 = std::min(t0, l.timeOf(p)), t1 = std::max(t1, l.timeOf(p));
  }
  if (t0 > t1) t0 = 0, t1 = 1;
  if (t1 - t0 < kShortestAxisDays) t0 -= 0.5, t1 += 0.5;
  l.t0 = t0, l.t1 = t1;
  l.sides = plotSides(l.page);
  const double top = titleBottomPx(l.title) + kPanelsBelowTitlePx;
  const double bottom = l.page.heightPx - GraphLayout::kMarginPx - kBelowPanelsPx;
  const double upperHeight = (bottom - top - kPanelGapPx) * kUpperShare;
  // Magnitude axis: faint at the bottom, bright at the top.
  double mMin = 1e300, mMax = -1e300;
  double dMin = 0, dMax = 0;
  bool anyDegrees = false;
  for (const GraphPoint& p : points) {
    if (!std::isfinite(l.timeOf(p))) continue;
    if (p.m1 && std::isfinite(*p.m1)) mMin = std::min(mMin, *p.m1), mMax = std::max(mMax, *p.m1);
    for (const double v : {p.elongationDeg, p.bestAltitudeDeg.value_or(p.elongationDeg)}) {
      if (!std::isfinite(v)) continue;
      dMin = anyDegrees ? std::min(dMin, v) : v;
      dMax = anyDegrees ? std::max(dMax, v) : v;
      anyDegrees = true;
    }
  }
  for (const GraphObservation& o : options.observations) {
    if (l.shows(o)) mMin = std::min(mMin, o.magnitude), mMax = std::max(mMax, o.magnitude);
  }
  if (mMin > mMax) mMin = 5, mMax = 10;
  mMin = std::floor(mMin - kMagnitudeMarginMag), mMax = std::ceil(mMax + kMagnitudeMarginMag);
  l.upper = {l.sides.left, top, l.sides.right, top + upperHeight, mMax, mMin};
  const double degreesLow = std::min(0.0, std::floor(dMin / kDegreesStepDeg) * kDegreesStepDeg);
  const double degreesHigh = std::max(kDegreesStepDeg, std::ceil(dMax / kDegreesStepDeg) * kDegreesStepDeg);
  l.lower = {l.sides.left, l.upper.bottom + kPanelGapPx, l.sides.right, bottom, degreesLow, degreesHigh};
  return l;
}

// The points to tick: every k-th point with a time, k the smallest of
// kSteps whose labels keep apart.
std::vector<std::size_t> tickedPoints(const BrightnessLayout& l, const std::vector<GraphPoint>& points,
                                      bool allMidnight) {
  std::vector<std::size_t> timed;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (std::isfinite(l.timeOf(points[i]))) timed.push_back(i);
  }
  std::vector<std::size_t> ticks;
  static constexpr std::array<std::size_t, 19> kSteps{1,  2,  3,  4,   5,   7,   10,  14,   15,   20,
                                                     30, 50, 60, 100, 200, 500, 1000, 10000, 100000};
  for (std::size_t step : kSteps) {
    ticks.clear();
    double lastRight = -1e300;
    bool fits = true;
    for (std::size_t k = 0; k < timed.size(); k += step) {
      const std::size_t i = timed[k];
      const Box box = textBox(l.xOf(l.timeOf(points[i])), 0, dateText(points[i].label, allMidnight),
                              GraphLayout::kTickFontPx, "middle");
      if (box.left < lastRight + kDateLabelGapPx) {
        fits = false;
        break;
      }
      lastRight = box.right;
      ticks.push_back(i);
    }
    if (fits) break;
  }
  return ticks;
}

// The value axes, the dates below with their grid and marks on both
// panels, and the panels' frames.
void drawAxes(SvgWriter& svg, const BrightnessLayout& l, const std::vector<GraphPoint>& points) {
  const double mSpan = l.upper.low - l.upper.high;  // the faint end less the bright one
  drawValueAxis(svg, l.upper, std::max(kLeastMagnitudeStep, niceStep(mSpan, kWantedMagnitudeTicks)), "",
                "total magnitude m1 (brighter up)");
  const double degreesSpan = l.lower.high - l.lower.low;
  drawValueAxis(svg, l.lower, degreesSpan > 90 ? 30.0 : degreesSpan > 45 ? 15.0 : 10.0, "\u00b0", "degrees");
  const bool allMidnight = std::all_of(points.begin(), points.end(),
                                       [](const GraphPoint& p) { return isMidnightLabel(p.label); });
  openTicks(svg, "date-ticks");
  for (std::size_t i : tickedPoints(l, points, allMidnight)) {
    const double px = l.xOf(l.timeOf(points[i]));
    for (const Panel* panel : {&l.upper, &l.lower}) {
      drawTimeGridLine(svg, px, *panel);
      drawTickMark(svg, px, panel->bottom, panel->bottom + GraphLayout::kTickMarkPx);
    }
    svg.textElement("text", {{"x", px}, {"y", l.lower.bottom + GraphLayout::kTickLabelBelowPx}},
                    dateText(points[i].label, allMidnight));
  }
  drawAxisName(svg, (l.sides.left + l.sides.right) / 2, l.lower.bottom + kAxisNameBelowPx, "date");
  svg.close();
  for (const Panel* panel : {&l.upper, &l.lower}) drawPanelFrame(svg, *panel);
}

// The observer's estimates in the upper panel.
void drawObservations(SvgWriter& svg, const BrightnessLayout& l, const std::vector<GraphObservation>& observations) {
  if (observations.empty()) return;
  svg.open("g", {{"class", "observations"}});
  for (const GraphObservation& o : observations) {
    if (!l.shows(o)) continue;
    const bool used = o.status == "used";
    const char* colour = used ? "#1f5fbf" : o.status == "rejected" ? "#d62728" : "#8c8c8c";
    svg.empty("circle", {{"class", "obs"}, {"data-line", SvgValue::exact(static_cast<double>(o.line))},
                         {"data-status", o.status}, {"cx", l.xOf(l.timeOf(o))}, {"cy", l.upper.y(o.magnitude)},
                         {"r", used ? kUsedMarkPx : kOtherMarkPx}, {"fill", used ? colour : "none"},
                         {"stroke", colour}, {"stroke-width", kMarkStrokePx}});
  }
  svg.close();
}

// The curves: one polyline per run of points with a value.
void drawCurves(SvgWriter& svg, const BrightnessLayout& l, const std::vector<GraphPoint>& points) {
  const auto curve = [&](const char* cls, const char* colour, const Panel& panel,
                         const std::function<std::optional<double>(const GraphPoint&)>& value) {
    CurveRuns runs(svg, {cls, nullptr, colour, kCurveWidthPx, "", kLonePointPx});
    for (const GraphPoint& p : points) {
      const auto v = std::isfinite(l.timeOf(p)) ? value(p) : std::nullopt;
      if (!v || !std::isfinite(*v)) {
        runs.breakRun();
        continue;
      }
      runs.add(l.xOf(l.timeOf(p)), panel.y(*v));
    }
    runs.finish();
  };
  curve("m1", kM1Colour, l.upper, [](const GraphPoint& p) { return p.m1; });
  curve("elongation", kElongationColour, l.lower, [](const GraphPoint& p) { return std::optional(p.elongationDeg); });
  curve("altitude", kAltitudeColour, l.lower, [](const GraphPoint& p) { return p.bestAltitudeDeg; });
}

// The lower panel's legend, in a row along its top.
void drawLegend(SvgWriter& svg, const BrightnessLayout& l, const std::vector<GraphPoint>& points) {
  const bool anyAltitude =
      std::any_of(points.begin(), points.end(), [](const GraphPoint& p) { return p.bestAltitudeDeg.has_value(); });
  openLegend(svg);
  double x = l.lower.left + kLegendInsetPx;
  const double y = l.lower.top - kLegendInsetPx;
  const auto entry = [&](const char* colour, const char* text) {
    drawLegendEntry(svg, x, y, text, colour, "");
    x += legendEntryWidthPx(text);
  };
  entry(kElongationColour, "elongation from the Sun");
  if (anyAltitude) entry(kAltitudeColour, "best altitude in the night");
  svg.close();
}

}  // namespace

std::string brightnessGraphSvg(const std::vector<GraphPoint>& points, const GraphOptions& options) {
  const BrightnessLayout layout = layoutOf(points, options);
  SvgWriter svg;
  openGraph(svg, layout.page, {}, layout.title, "Brightness");
  drawBackground(svg, layout.page, layout.title);
  drawAxes(svg, layout, points);
  drawObservations(svg, layout, options.observations);
  drawCurves(svg, layout, points);
  drawLegend(svg, layout, points);
  return svg.finish();
}

}  // namespace cometpos::chart

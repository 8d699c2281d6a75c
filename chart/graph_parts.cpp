/*
 * Draws the pieces SVG graphs are built from: title, background, panel frame, ticks, value axis,
 * curves and legend. Nearly everything is written straight to the SvgWriter passed in, and SVG
 * paints in document order, so the order of calls decides what lies on top. The title lines are
 * prepared once by graphTitleLines, and that result is what the measuring and drawing functions
 * take. openGraph, openTicks and openLegend issue no close of their own, so the caller closes
 * those elements after filling them.
 */
#include "chart/graph_parts.h"

#include <algorithm>
#include <cmath>

#include "chart/chart_text.h"

namespace cometpos::chart {

namespace {

constexpr double kAxisNameInsidePx = 8;  // a value axis's name from the page's margin

}  // namespace

// Rounds span / wantedTicks up to 1, 2, 5 or 10 times a power of ten, so that about wantedTicks
// steps or fewer cover the span. A span of 47 with 6 ticks gives raw 7.83 and power 1, hence a
// step of 10; a span of 7 with 5 ticks gives raw 1.4, hence 2. Both arguments must be positive,
// because of the logarithm and the division.
double niceStep(double span, int wantedTicks) {
  const double raw = span / wantedTicks;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0}) {
    if (m * power >= raw) return m * power;
  }
  // Reached when rounding leaves raw a hair above 10 * power, or when raw is not a number and the
  // comparisons fail.
  return 10 * power;
}

// Keeps the first four lines in their order; an empty line uses up a place too.
std::vector<std::string> graphTitleLines(const std::vector<std::string>& lines) {
  std::vector<std::string> shown;
  for (const std::string& line : lines) {
    if (shown.size() == 4) break;
    shown.push_back(shownText(line, 140));
  }
  return shown;
}

// Must add up to the same height as drawTitle: the first line takes 1.25 of its font size, each
// later one 1.35 of its own. Three lines end at the margin + 1.25 first + 2.7 other. With no lines
// the bottom is the margin itself.
double titleBottomPx(const std::vector<std::string>& shown) {
  double bottom = GraphLayout::kMarginPx;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    bottom += i == 0 ? GraphLayout::kTitleFirstPx * 1.25 : GraphLayout::kTitleOtherPx * 1.35;
  }
  return bottom;
}

void drawTitle(SvgWriter& svg, const std::vector<std::string>& shown) {
  const double first = GraphLayout::kTitleFirstPx, other = GraphLayout::kTitleOtherPx;
  double y = GraphLayout::kMarginPx;
  svg.open("g", {{"class", "title"}, {"fill", "#000000"}});
  for (std::size_t i = 0; i < shown.size(); ++i) {
    // y is a text baseline, so the first line moves down by its full size before it is drawn and
    // gets its remaining quarter afterwards.
    y += i == 0 ? first : other * 1.35;
    svg.textElement("text",
                    {{"x", GraphLayout::kMarginPx}, {"y", y}, {"font-size", i == 0 ? first : other},
                     {"font-weight", i == 0 ? "bold" : "normal"}},
                    shown[i]);
    if (i == 0) y += first * 0.25;
  }
  svg.close();
}

PlotSides plotSides(const PageSize& page) {
  const double margin = GraphLayout::kMarginPx;
  return {margin + GraphLayout::kValueLabelsPx, page.widthPx - margin - GraphLayout::kRightSidePx};
}

// The title element names the document and is separate from the visible title. untitled must not
// be null when there are no title lines.
void openGraph(SvgWriter& svg, const PageSize& page, std::span<const SvgAttribute> hooks,
               const std::vector<std::string>& shownTitle, const char* untitled) {
  openSvgRoot(svg, page, hooks);
  svg.textElement("title", {}, shownTitle.empty() ? std::string(untitled) : shownTitle.front());
}

// Call this before drawing anything else on the page, since the opaque white rectangle would cover
// it.
void drawBackground(SvgWriter& svg, const PageSize& page, const std::vector<std::string>& shownTitle) {
  svg.empty("rect", {{"x", 0}, {"y", 0}, {"width", page.widthPx}, {"height", page.heightPx}, {"fill", "#ffffff"}});
  drawTitle(svg, shownTitle);
}

// The caller's data attributes go between the class and the geometry. They must not repeat a name
// written here, as XML forbids duplicate attributes.
void drawPanelFrame(SvgWriter& svg, const Panel& panel, std::span<const SvgAttribute> data) {
  std::vector<SvgAttribute> attributes = {{"class", "panel"}};
  attributes.insert(attributes.end(), data.begin(), data.end());
  attributes.insert(attributes.end(), {{"x", panel.left},
                                       {"y", panel.top},
                                       {"width", panel.right - panel.left},
                                       {"height", panel.bottom - panel.top},
                                       {"fill", "none"},
                                       {"stroke", "#000000"}});
  svg.empty("rect", attributes);
}

void openTicks(SvgWriter& svg, const char* cls) {
  svg.open("g", {{"class", cls}, {"font-size", GraphLayout::kTickFontPx}, {"fill", kTickTextColour},
                 {"text-anchor", "middle"}});
}

void drawTimeGridLine(SvgWriter& svg, double x, const Panel& panel) {
  svg.empty("line", {{"x1", x}, {"y1", panel.top}, {"x2", x}, {"y2", panel.bottom}, {"stroke", kGridColour},
                     {"stroke-width", GraphLayout::kGridWidthPx}});
}

void drawTickMark(SvgWriter& svg, double x, double y1, double y2) {
  svg.empty("line", {{"x1", x}, {"y1", y1}, {"x2", x}, {"y2", y2}, {"stroke", "#000000"}});
}

void drawAxisName(SvgWriter& svg, double x, double y, std::string_view name) {
  svg.textElement("text", {{"x", x}, {"y", y}, {"font-size", GraphLayout::kAxisNameFontPx}}, name);
}

void drawValueAxis(SvgWriter& svg, const Panel& panel, double step, std::string_view unit, std::string_view name) {
  const double font = GraphLayout::kTickFontPx;
  svg.open("g", {{"class", "axis"}, {"font-size", font}, {"fill", kTickTextColour}});
  // A panel may run either way, with low greater than high, so the limits are sorted before
  // counting; panel.y places the lines.
  const double lo = std::min(panel.low, panel.high), hi = std::max(panel.low, panel.high);
  // Counted, not stepped: a step too fine for the values' size (m1 near
  // 1e17) would not move v on. At most 100 lines.
  const double first = std::ceil(lo / step - 1e-9);
  // With limits 3.2 and 7.9 and step 2, first is 2 and count is 2: lines at 4 and 6. The 1e-9
  // keeps a line that falls on a limit when the division lands just short, as 0.3 / 0.1 does.
  const double count = std::min(std::floor(hi / step + 1e-9) - first + 1, 100.0);
  for (int k = 0; k < count; ++k) {
    const double v = (first + k) * step;
    const double py = panel.y(v);
    svg.empty("line", {{"x1", panel.left}, {"y1", py}, {"x2", panel.right}, {"y2", py}, {"stroke", kGridColour},
                       {"stroke-width", GraphLayout::kGridWidthPx}});
    svg.textElement("text",
                    {{"x", panel.left - GraphLayout::kRowLabelGapPx},
                     {"y", py + GraphLayout::kMiddleToBaselineEm * font},
                     {"text-anchor", "end"}},
                    fixedText(v, step < 1 ? 1 : 0) + std::string(unit));
  }
  const double cy = (panel.top + panel.bottom) / 2, cx = GraphLayout::kMarginPx + kAxisNameInsidePx;
  // Rotated about its own anchor point, so the name stays centred on the panel's height and reads
  // upwards.
  svg.textElement("text",
                  {{"x", cx}, {"y", cy}, {"text-anchor", "middle"}, {"font-size", GraphLayout::kAxisNameFontPx},
                   {"transform", "rotate(-90 " + fixedText(cx, 1) + " " + fixedText(cy, 1) + ")"}},
                  name);
  svg.close();
}

// A null name leaves out data-name. dash must not be null; an empty string means a solid line.
void drawCurve(SvgWriter& svg, const char* cls, const std::string* name, const std::string& points,
               const char* colour, double widthPx, const char* dash) {
  if (points.empty()) return;
  std::vector<SvgAttribute> attributes = {{"class", cls}};
  if (name) attributes.push_back({"data-name", *name});
  attributes.insert(attributes.end(), {{"points", points}, {"fill", "none"}, {"stroke", colour},
                                       {"stroke-width", widthPx}, {"stroke-linejoin", "round"}});
  if (*dash) attributes.push_back({"stroke-dasharray", dash});
  svg.empty("polyline", attributes);
}

// Only collects the point; nothing is drawn until breakRun, which must therefore also follow the
// last point.
void CurveRuns::add(double x, double y) {
  appendPoint(points_, x, y);
  lastX_ = x, lastY_ = y;
  ++count_;
}

void CurveRuns::breakRun() {
  if (count_ == 0) return;
  drawCurve(svg_, style_.cls, style_.name, points_, style_.colour, style_.widthPx, style_.dash);
  // A polyline of a single point shows no line, so a dot marks it when the style gives a radius
  // above zero.
  if (count_ == 1 && style_.lonePointPx > 0) {
    svg_.empty("circle", {{"class", std::string(style_.cls) + "-point"}, {"cx", lastX_}, {"cy", lastY_},
                          {"r", style_.lonePointPx}, {"fill", style_.colour}});
  }
  // Text and count are reset together; otherwise the next run would be joined to this one across
  // the gap.
  points_.clear();
  count_ = 0;
}

void openLegend(SvgWriter& svg) {
  svg.open("g", {{"class", "legend"}, {"font-size", GraphLayout::kLegendFontPx}, {"fill", "#000000"}});
}

// y is the text's baseline; the line sample is raised from it to sit beside the letters.
void drawLegendEntry(SvgWriter& svg, double x, double y, std::string_view text, const char* colour,
                     const char* dash) {
  const double sampleY = y - GraphLayout::kLegendSampleRaisePx;
  std::vector<SvgAttribute> line = {{"x1", x},
                                    {"y1", sampleY},
                                    {"x2", x + GraphLayout::kLegendSamplePx},
                                    {"y2", sampleY},
                                    {"stroke", colour},
                                    {"stroke-width", GraphLayout::kLegendSampleWidthPx}};
  if (*dash) line.push_back({"stroke-dasharray", dash});
  svg.empty("line", line);
  svg.textElement("text", {{"x", x + GraphLayout::kLegendTextAtPx}, {"y", y}}, text);
}

// The distance from one entry's x to the next, trailing gap included. Pass the same text that
// drawLegendEntry gets.
double legendEntryWidthPx(std::string_view shown) {
  return GraphLayout::kLegendTextAtPx + textWidthPx(shown, GraphLayout::kLegendFontPx) + GraphLayout::kLegendGapPx;
}

}  // namespace cometpos::chart

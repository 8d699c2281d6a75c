/*
 * Draws the pieces the graphs have in common, writing to the caller's SvgWriter and keeping no
 * state between calls. A caller cuts its title lines once with graphTitleLines, then gives the
 * same cut list to titleBottomPx, to place its panel, and to drawTitle. The panel maps values to
 * pixels for drawValueAxis, while drawCurve takes points already in page pixels. Each group opened
 * here is closed before the function returns, so the order of calls is the painting order.
 */
#include "chart/graph_parts.h"

#include <algorithm>
#include <cmath>

#include "chart/chart_text.h"

namespace cometpos::chart {

double niceStep(double span, int wantedTicks) {
  const double raw = span / wantedTicks;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  // Rounds the raw step up, so the span gets about wantedTicks parts or fewer: span 90 with 8
  // wanted gives raw 11.25, power 10, and 20 is the first candidate to reach it.
  for (double m : {1.0, 2.0, 5.0, 10.0}) {
    if (m * power >= raw) return m * power;
  }
  return 10 * power;
}

std::vector<std::string> graphTitleLines(const std::vector<std::string>& lines) {
  std::vector<std::string> shown;
  for (const std::string& line : lines) {
    if (shown.size() == 4) break;
    shown.push_back(shownText(line, 140));
  }
  return shown;
}

// Must advance as drawTitle does, or the panel would not clear the title: two lines end at 22 +
// 22.5 + 16.875 = 61.375.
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
    y += i == 0 ? first : other * 1.35;
    svg.textElement("text",
                    {{"x", GraphLayout::kMarginPx}, {"y", y}, {"font-size", i == 0 ? first : other},
                     {"font-weight", i == 0 ? "bold" : "normal"}},
                    shown[i]);
    if (i == 0) y += first * 0.25;
  }
  svg.close();
}

void drawValueAxis(SvgWriter& svg, const Panel& panel, double step, std::string_view unit, std::string_view name) {
  const double font = GraphLayout::kTickFontPx;
  svg.open("g", {{"class", "axis"}, {"font-size", font}, {"fill", "#333333"}});
  const double lo = std::min(panel.low, panel.high), hi = std::max(panel.low, panel.high);
  // Counted, not stepped: a step too fine for the values' size (m1 near
  // 1e17) would not move v on. At most 100 lines.
  const double first = std::ceil(lo / step - 1e-9);
  // The 1e-9 on both ends keeps a line lying on the panel's edge when the division rounds to the
  // wrong side of a whole number. An axis of 0 to 90 with step 10 gives first 0 and count 10.
  const double count = std::min(std::floor(hi / step + 1e-9) - first + 1, 100.0);
  for (int k = 0; k < count; ++k) {
    const double v = (first + k) * step;
    const double py = panel.y(v);
    svg.empty("line", {{"x1", panel.left}, {"y1", py}, {"x2", panel.right}, {"y2", py}, {"stroke", kGridColour},
                       {"stroke-width", 0.7}});
    svg.textElement("text", {{"x", panel.left - 6}, {"y", py + 0.35 * font}, {"text-anchor", "end"}},
                    fixedText(v, step < 1 ? 1 : 0) + std::string(unit));
  }
  // The rotation turns about the text's own anchor, so the name stays centred on the panel's
  // height.
  const double cy = (panel.top + panel.bottom) / 2, cx = GraphLayout::kMarginPx + 8;
  svg.textElement("text",
                  {{"x", cx}, {"y", cy}, {"text-anchor", "middle"}, {"font-size", 12},
                   {"transform", "rotate(-90 " + fixedText(cx, 1) + " " + fixedText(cy, 1) + ")"}},
                  name);
  svg.close();
}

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

}  // namespace cometpos::chart

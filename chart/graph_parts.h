#pragma once
// What the graphs share (the brightness graph, the night's altitudes, the
// nights one after another): panels of values against time, their steps,
// the title block and a value axis with its grid.
#include <string>
#include <string_view>
#include <vector>

#include "chart/svg_writer.h"

namespace cometpos::chart {

// The graphs' page, px.
struct GraphLayout {
  static constexpr double kMarginPx = 22;       // around everything
  static constexpr double kTitleFirstPx = 18;   // font size of the first title line
  static constexpr double kTitleOtherPx = 12.5; // of the others
  static constexpr double kTickFontPx = 10.5;   // of the ticks' labels
};

// A panel: a rectangle of the page, px, with a value axis from `low` at the
// bottom to `high` at the top (high may be below low: an inverted axis).
struct Panel {
  double left, top, right, bottom;
  double low, high;  // axis values at the bottom and at the top
  double y(double value) const { return bottom - along(value - low, high - low) * (bottom - top); }
  // The fraction of an axis, its middle when the span is zero (values too
  // large for the span's rounding to widen it, 1e17 and more).
  static double along(double offset, double span) { return span != 0 ? offset / span : 0.5; }
};

// A step of 1, 2 or 5 times a power of ten that cuts the span into about
// wantedTicks parts (positive, finite span).
double niceStep(double span, int wantedTicks);

// The title lines as shown: at most 4 of the given (untrusted text), each
// cut at 140 characters (shownText).
std::vector<std::string> graphTitleLines(const std::vector<std::string>& lines);

// The bottom of the title block of the shown lines, px.
double titleBottomPx(const std::vector<std::string>& shown);

// The shown title lines at the top left, the first larger and bold, in a
// <g class="title">.
void drawTitle(SvgWriter& svg, const std::vector<std::string>& shown);

// A value axis at the panel's left: a grid line and a label (the value, to
// one decimal when the step is below 1, with the unit) at every multiple of
// the step (at most 100), and the axis's name turned upright at the page's
// left margin, in a <g class="axis">.
void drawValueAxis(SvgWriter& svg, const Panel& panel, double step, std::string_view unit, std::string_view name);

// A curve's <polyline class="CLS" data-name="NAME" points> (no data-name
// without a name), unfilled, in the colour, the width (px) and the dashes
// ("6 4"; empty: solid); nothing for no points.
void drawCurve(SvgWriter& svg, const char* cls, const std::string* name, const std::string& points,
               const char* colour, double widthPx, const char* dash);

// The grid's colour, and the Moon's curves'.
inline constexpr const char* kGridColour = "#d8dbe0";
inline constexpr const char* kMoonColour = "#8c8c8c";

}  // namespace cometpos::chart

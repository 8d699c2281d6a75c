#pragma once
// What the graphs share (the brightness graph, the night's altitudes, the
// nights one after another): the page and its title block, panels of
// values against time, their steps, a value axis with its grid, the time
// axis's ticks, the curves drawn run by run, and the legend's entries.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "chart/svg_page.h"
#include "chart/svg_writer.h"

namespace cometpos::chart {

// The graphs' page, px.
struct GraphLayout {
  static constexpr double kMarginPx = 22;       // around everything
  static constexpr double kTitleFirstPx = 18;   // font size of the first title line
  static constexpr double kTitleOtherPx = 12.5; // of the others
  static constexpr double kTickFontPx = 10.5;   // of the ticks' labels
  static constexpr int kAxisNameFontPx = 12;    // of an axis's name
  static constexpr int kLegendFontPx = 11;      // of the legend
  // The plot's sides within the margin: room for the value labels and the
  // axis's name at the left, a little at the right.
  static constexpr double kValueLabelsPx = 52;
  static constexpr double kRightSidePx = 16;
  // A time tick below a panel: its mark's length and its label's baseline
  // below the panel.
  static constexpr double kTickMarkPx = 4;
  static constexpr double kTickLabelBelowPx = 16;
  static constexpr double kGridWidthPx = 0.7;
  // A label at the plot's left naming a row (a value of the axis, a strip):
  // its right end this far left of the plot, its baseline this fraction of
  // its font below the row's middle.
  static constexpr double kRowLabelGapPx = 6;
  static constexpr double kMiddleToBaselineEm = 0.35;
  // A legend entry: its sample of the curve, the text after it, the gap to
  // the next entry; the sample drawn 4 px above the text's baseline.
  static constexpr double kLegendSamplePx = 26;
  static constexpr double kLegendTextAtPx = 32;
  static constexpr double kLegendGapPx = 20;
  static constexpr double kLegendSampleRaisePx = 4;
  static constexpr double kLegendSampleWidthPx = 1.8;
};

// The plot's left and right edges on a page, px.
struct PlotSides {
  double left, right;
};
PlotSides plotSides(const PageSize& page);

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

// Opens the graph's document: the root (openSvgRoot, with the hooks) and
// its <title>, the first shown title line or `untitled`.
void openGraph(SvgWriter& svg, const PageSize& page, std::span<const SvgAttribute> hooks,
               const std::vector<std::string>& shownTitle, const char* untitled);

// The page's white background and the title block over it (drawTitle).
void drawBackground(SvgWriter& svg, const PageSize& page, const std::vector<std::string>& shownTitle);

// The panel's frame, <rect class="panel">, the `data` attributes after its
// class.
void drawPanelFrame(SvgWriter& svg, const Panel& panel, std::span<const SvgAttribute> data = {});

// Opens the <g class="CLS"> of a time axis's ticks: their labels' font,
// colour and centring.
void openTicks(SvgWriter& svg, const char* cls);

// At x, px: the panel's vertical grid line, and a tick's mark from y1 to y2.
void drawTimeGridLine(SvgWriter& svg, double x, const Panel& panel);
void drawTickMark(SvgWriter& svg, double x, double y1, double y2);

// An axis's name centred at (x, y).
void drawAxisName(SvgWriter& svg, double x, double y, std::string_view name);

// A curve's <polyline class="CLS" data-name="NAME" points> (no data-name
// without a name), unfilled, in the colour, the width (px) and the dashes
// ("6 4"; empty: solid); nothing for no points.
void drawCurve(SvgWriter& svg, const char* cls, const std::string* name, const std::string& points,
               const char* colour, double widthPx, const char* dash);

// How a curve is drawn (drawCurve's class, name, colour, width and
// dashes), and a run of a single point also marked by a <circle
// class="CLS-point"> of this radius (px; 0: not marked).
struct CurveStyle {
  const char* cls;
  const std::string* name;
  const char* colour;
  double widthPx;
  const char* dash;
  double lonePointPx = 0;
};

// A curve drawn as it comes, a polyline (drawCurve) per run of points:
// add() a vertex, breakRun() where the curve has no value, finish() at
// its end.
class CurveRuns {
 public:
  CurveRuns(SvgWriter& svg, const CurveStyle& style) : svg_(svg), style_(style) {}
  void add(double x, double y);
  void breakRun();
  void finish() { breakRun(); }

 private:
  SvgWriter& svg_;
  CurveStyle style_;
  std::string points_;
  std::size_t count_ = 0;
  double lastX_ = 0, lastY_ = 0;
};

// Opens the legend's <g class="legend">.
void openLegend(SvgWriter& svg);

// A legend entry at x, the text's baseline at y: a sample of the curve
// (its colour, its dashes, "" solid) and the text (untrusted, shown as
// given) after it.
void drawLegendEntry(SvgWriter& svg, double x, double y, std::string_view text, const char* colour,
                     const char* dash);

// The width an entry of the shown text takes with the gap after it, px.
double legendEntryWidthPx(std::string_view shown);

// The grid's colour, the ticks' and the value labels' text's, and the Moon's curves'.
inline constexpr const char* kGridColour = "#d8dbe0";
inline constexpr const char* kTickTextColour = "#333333";
inline constexpr const char* kMoonColour = "#8c8c8c";

}  // namespace cometpos::chart

#include "chart/night_plot.h"

#include <algorithm>
#include <cmath>

#include "calendar/civil_date.h"
#include "chart/chart_text.h"
#include "chart/graph_parts.h"
#include "chart/svg_page.h"
#include "chart/svg_writer.h"

namespace cometpos::chart {

namespace {

constexpr const char* kColours[] = {"#d0202a", "#1f5fbf", "#2a8a3a", "#8a3ab9", "#e08a00",
                                    "#00939a", "#a0522d", "#d6409a", "#5a5a5a", "#7a9a00"};

// The shades of the twilights, lighter to darker.
const char* shadeColour(TwilightLevel level) {
  switch (level) {
    case TwilightLevel::civil: return "#eef2f8";
    case TwilightLevel::nautical: return "#dde5f1";
    case TwilightLevel::astronomical: return "#c9d5e9";
    case TwilightLevel::night: return "#b3c3df";
  }
  // Reached only by a value outside the four enumerators; white matches the page's background.
  return "#ffffff";
}

const char* levelName(TwilightLevel level) {
  switch (level) {
    case TwilightLevel::civil: return "civil";
    case TwilightLevel::nautical: return "nautical";
    case TwilightLevel::astronomical: return "astronomical";
    case TwilightLevel::night: return "night";
  }
  return "";
}

// "2024-10-14T23:00:00Z": an instant of the time axis.
std::string isoUt(double utDays) {
  // The formatter's return value is used as the text's length, so the buffer needs no terminator.
  char text[32];
  return std::string(text, formatIsoSecond(utDays, 'T', text)) + "Z";
}

// The layout's figures, px unless said.
constexpr double kPlotBelowTitlePx = 20;      // the plot's top below the title block
constexpr double kPlotBelowTitleLocalPx = 44;  // the same with the local clock's axis above the plot
constexpr double kLeastPlotPx = 100;
constexpr double kBelowPlotPx = 38;     // the hours and the axis's name below the plot
constexpr double kBelowLegendPx = 6;
constexpr double kLegendRowPx = 16;
constexpr double kStripRowPx = 9;       // a comet's row of windows
constexpr double kStripExtraPx = 16;    // the strip's height beyond its rows
constexpr double kStripBelowPlotPx = 44;  // the strip's first row's middle below the plot
constexpr double kLegendBelowStripPx = 8;
constexpr double kAxisNameBelowPx = 32;
constexpr double kLocalLabelAbovePx = 8;   // the local clock's labels' baseline above the plot
constexpr double kLocalNameAbovePx = 24;   // its name's
constexpr double kLocalLabelGapPx = 6;     // between two of its labels at the least
constexpr double kCurveWidthPx = 1.8;
constexpr double kMinAltitudeWidthPx = 1.2;
constexpr double kLeastWindowPx = 1;    // a window's bar at the least wide
constexpr double kWindowInsetPx = 1;    // its bar inside its row, above and below
constexpr int kMostHourTicks = 16;
constexpr int kMostHourSteps = 200;  // whatever the axis, at most this many hours looked at
constexpr std::size_t kNameCharacters = 60;   // a comet's name and the local axis's in the legend
constexpr std::size_t kLocalLabelCharacters = 12;
constexpr double kFarthestAltitudeDeg = 360;  // a curve's altitude is drawn at most this far out
constexpr double kCurveSlackDays = 1;         // points this far outside the axis still drawn (clipped)
constexpr double kLongestAxisDays = 1e6;
constexpr const char* kMoonDash = "6 4";
constexpr const char* kMinAltitudeDash = "2 3";

// A legend entry: its text as shown, its colour and its dashes.
struct Entry {
  std::string text;
  const char* colour;
  const char* dash;
};

// Where everything goes: the page, the shown title, the time axis, the
// comets drawn, the legend's entries and rows, and the plot.
struct NightPlotLayout {
  PageSize page;
  std::vector<std::string> title;
  double t0 = 0, t1 = 1;  // the time axis's ends, UT days
  std::size_t curves = 0;
  std::vector<Entry> entries;
  bool local = false;  // a local clock's axis above the plot
  PlotSides sides{0, 0};
  Panel panel{};

  // A time's x.
  double xOf(double t) const { return sides.left + Panel::along(t - t0, t1 - t0) * (sides.right - sides.left); }
};

NightPlotLayout layoutOf(const NightPlot& plot) {
  NightPlotLayout l;
  l.page = clampedPage(plot.widthPx, plot.heightPx);
  l.title = graphTitleLines(plot.titleLines);
  l.t0 = plot.t0.days, l.t1 = plot.t1.days;
  if (!std::isfinite(l.t0) || !std::isfinite(l.t1) || !(l.t1 > l.t0) || l.t1 - l.t0 > kLongestAxisDays) {
    l.t0 = 0.0, l.t1 = 1.0;
  }
  l.curves = std::min(plot.comets.size(), kMostPlottedComets);
  for (std::size_t k = 0; k < l.curves; ++k) {
    l.entries.push_back({shownText(plot.comets[k].name, kNameCharacters), cometColour(k), ""});
  }
  if (!plot.moon.empty()) l.entries.push_back({"the Moon", kMoonColour, kMoonDash});
  l.entries.push_back(
      {"minimum altitude " + fixedText(plot.minAltitudeDeg, 1) + "\u00b0", "#000000", kMinAltitudeDash});
  l.sides = plotSides(l.page);
  int legendRows = 1;
  for (double x = l.sides.left; const Entry& e : l.entries) {
    const double w = legendEntryWidthPx(e.text);
    if (x + w > l.sides.right && x > l.sides.left) ++legendRows, x = l.sides.left;
    x += w;
  }
  l.local = !plot.localTicks.empty();
  const double plotTop = titleBottomPx(l.title) + (l.local ? kPlotBelowTitleLocalPx : kPlotBelowTitlePx);
  const double stripHeight = l.curves > 0 ? kStripExtraPx + kStripRowPx * static_cast<double>(l.curves) : 0;
  const double plotBottom =
      std::max(plotTop + kLeastPlotPx, l.page.heightPx - GraphLayout::kMarginPx - kBelowPlotPx - stripHeight -
                                           kLegendRowPx * legendRows - kBelowLegendPx);
  l.panel = {l.sides.left, plotTop, l.sides.right, plotBottom, 0.0, 90.0};
  return l;
}

// The twilights, under everything else, clipped to the plot.
void drawTwilights(SvgWriter& svg, const NightPlotLayout& l, const NightPlot& plot) {
  svg.open("g", {{"class", "twilights"}, {"clip-path", "url(#plot-area)"}});
  for (const TwilightShade& shade : plot.twilights) {
    const double a = std::max(shade.span.start.days, l.t0), b = std::min(shade.span.end.days, l.t1);
    if (!(b > a)) continue;
    svg.empty("rect", {{"class", "twilight"},
                       {"data-level", levelName(shade.level)},
                       {"data-start", isoUt(a)},
                       {"data-end", isoUt(b)},
                       {"x", l.xOf(a)},
                       {"y", l.panel.top},
                       {"width", l.xOf(b) - l.xOf(a)},
                       {"height", l.panel.bottom - l.panel.top},
                       {"fill", shadeColour(shade.level)}});
  }
  svg.close();
}

// Whole hours of UT below the plot (the shortest step of whole hours that
// gives at most kMostHourTicks) with their grid, the local clock above it.
void drawTimeAxes(SvgWriter& svg, const NightPlotLayout& l, const NightPlot& plot) {
  const double top = l.panel.top, bottom = l.panel.bottom, middle = (l.sides.left + l.sides.right) / 2;
  const double spanHours = (l.t1 - l.t0) * 24.0;
  double everyHours = 1;
  for (const double h : {1.0, 2.0, 3.0, 4.0, 6.0, 12.0, 24.0, 48.0, 96.0, 192.0}) {
    everyHours = h;
    if (spanHours / h <= kMostHourTicks) break;
  }
  openTicks(svg, "time-ticks");
  const double firstHour = std::ceil(l.t0 * 24.0 / everyHours - 1e-9) * everyHours;
  for (int k = 0; k < kMostHourSteps; ++k) {
    const double t = (firstHour + k * everyHours) / 24.0;
    if (t > l.t1 + 1e-9) break;
    const double px = l.xOf(t);
    char text[32];
    const std::string label(text, formatIsoMinute(t, ' ', text));
    drawTimeGridLine(svg, px, l.panel);
    drawTickMark(svg, px, bottom, bottom + GraphLayout::kTickMarkPx);
    svg.textElement("text", {{"x", px}, {"y", bottom + GraphLayout::kTickLabelBelowPx}},
                    label.size() >= 16 ? label.substr(11, 5) : label);
  }
  drawAxisName(svg, middle, bottom + kAxisNameBelowPx, "UT");
  svg.close();
  if (!l.local) return;
  openTicks(svg, "local-ticks");
  double lastRight = -1e300;
  for (const TimeTick& tick : plot.localTicks) {
    const double t = tick.at.days;
    if (!(t >= l.t0 && t <= l.t1)) continue;
    const double px = l.xOf(t);
    const std::string label = shownText(tick.label, kLocalLabelCharacters);
    drawTickMark(svg, px, top - GraphLayout::kTickMarkPx, top);
    const Box box = textBox(px, top - kLocalLabelAbovePx, label, GraphLayout::kTickFontPx, "middle");
    if (box.left < lastRight + kLocalLabelGapPx) continue;
    lastRight = box.right;
    svg.textElement("text", {{"x", px}, {"y", top - kLocalLabelAbovePx}}, label);
  }
  drawAxisName(svg, middle, top - kLocalNameAbovePx, shownText(plot.localAxisName, kNameCharacters));
  svg.close();
}

// The curves, one polyline per run of finite points, and the minimum
// altitude, clipped to the plot.
void drawCurves(SvgWriter& svg, const NightPlotLayout& l, const NightPlot& plot) {
  svg.open("g", {{"class", "curves"}, {"clip-path", "url(#plot-area)"}});
  const auto curve = [&](const std::vector<AltitudePoint>& points, const char* cls, const std::string* name,
                         const char* colour, const char* dash) {
    CurveRuns runs(svg, {cls, name, colour, kCurveWidthPx, dash});
    for (const AltitudePoint& p : points) {
      const double t = p.at.days;
      if (!std::isfinite(t) || !std::isfinite(p.altitudeDeg) || t < l.t0 - kCurveSlackDays ||
          t > l.t1 + kCurveSlackDays) {
        runs.breakRun();
        continue;
      }
      runs.add(l.xOf(t), l.panel.y(std::clamp(p.altitudeDeg, -kFarthestAltitudeDeg, kFarthestAltitudeDeg)));
    }
    runs.finish();
  };
  curve(plot.moon, "moon", nullptr, kMoonColour, kMoonDash);
  for (std::size_t k = 0; k < l.curves; ++k) {
    curve(plot.comets[k].points, "altitude", &plot.comets[k].name, cometColour(k), "");
  }
  if (plot.minAltitudeDeg >= l.panel.low && plot.minAltitudeDeg <= l.panel.high) {
    const double y = l.panel.y(plot.minAltitudeDeg);
    svg.empty("line", {{"class", "min-alt"}, {"data-alt", SvgValue::exact(plot.minAltitudeDeg)}, {"x1", l.sides.left},
                       {"y1", y}, {"x2", l.sides.right}, {"y2", y}, {"stroke", "#000000"},
                       {"stroke-width", kMinAltitudeWidthPx}, {"stroke-dasharray", kMinAltitudeDash}});
  }
  svg.close();
}

// The windows, a row a comet below the time axis; the y below them.
double drawWindows(SvgWriter& svg, const NightPlotLayout& l, const NightPlot& plot) {
  double y = l.panel.bottom + kStripBelowPlotPx;
  if (l.curves == 0) return y;
  const double font = GraphLayout::kTickFontPx;
  svg.open("g", {{"class", "windows"}, {"font-size", font}, {"fill", kTickTextColour}});
  svg.textElement("text",
                  {{"x", l.sides.left - GraphLayout::kRowLabelGapPx},
                   {"y", y + GraphLayout::kMiddleToBaselineEm * font},
                   {"text-anchor", "end"}},
                  "windows");
  for (std::size_t k = 0; k < l.curves; ++k) {
    for (const TimeSpan& w : plot.comets[k].windows) {
      const double a = std::max(w.start.days, l.t0), b = std::min(w.end.days, l.t1);
      if (!(b >= a)) continue;
      svg.empty("rect", {{"class", "window"},
                         {"data-name", plot.comets[k].name},
                         {"data-start", isoUt(a)},
                         {"data-end", isoUt(b)},
                         {"x", l.xOf(a)},
                         {"y", y - kStripRowPx / 2 + kWindowInsetPx},
                         {"width", std::max(l.xOf(b) - l.xOf(a), kLeastWindowPx)},
                         {"height", kStripRowPx - 2 * kWindowInsetPx},
                         {"fill", cometColour(k)}});
    }
    y += kStripRowPx;
  }
  svg.close();
  return y + (kStripExtraPx - kStripRowPx);
}

// The legend's entries from y down, in rows as wide as the plot.
void drawLegend(SvgWriter& svg, const NightPlotLayout& l, double y) {
  openLegend(svg);
  double x = l.sides.left;
  y += kLegendBelowStripPx;
  for (const Entry& e : l.entries) {
    const double w = legendEntryWidthPx(e.text);
    if (x + w > l.sides.right && x > l.sides.left) x = l.sides.left, y += kLegendRowPx;
    drawLegendEntry(svg, x, y, e.text, e.colour, e.dash);
    x += w;
  }
  svg.close();
}

}  // namespace

// The colours repeat after the table's ten, so comet 10 shares the colour of comet 0. Legend,
// curve and window rows pass the same index, which is what ties them together.
const char* cometColour(std::size_t k) { return kColours[k % std::size(kColours)]; }

std::string nightPlotSvg(const NightPlot& plot) {
  const NightPlotLayout layout = layoutOf(plot);
  const Panel& panel = layout.panel;
  SvgWriter svg;
  const std::string start = isoUt(layout.t0), end = isoUt(layout.t1);
  const SvgAttribute hooks[] = {{"data-t0", start},
                                {"data-t1", end},
                                {"data-x0", SvgValue::exact(layout.sides.left)},
                                {"data-x1", SvgValue::exact(layout.sides.right)},
                                {"data-alt0", SvgValue::exact(panel.low)},
                                {"data-alt1", SvgValue::exact(panel.high)},
                                {"data-y0", SvgValue::exact(panel.bottom)},
                                {"data-y1", SvgValue::exact(panel.top)}};
  openGraph(svg, layout.page, hooks, layout.title, "Altitudes through the night");
  svg.open("defs");
  svg.open("clipPath", {{"id", "plot-area"}});
  svg.empty("rect", {{"x", panel.left}, {"y", panel.top}, {"width", panel.right - panel.left},
                     {"height", panel.bottom - panel.top}});
  svg.close();
  svg.close();
  drawBackground(svg, layout.page, layout.title);
  drawTwilights(svg, layout, plot);
  drawValueAxis(svg, panel, 10.0, "\u00b0", "apparent altitude");
  drawTimeAxes(svg, layout, plot);
  drawPanelFrame(svg, panel);
  drawCurves(svg, layout, plot);
  drawLegend(svg, layout, drawWindows(svg, layout, plot));
  return svg.finish();
}

}  // namespace cometpos::chart

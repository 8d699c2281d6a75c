#include "chart/nights_graph.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "calendar/civil_date.h"
#include "chart/chart_text.h"
#include "chart/graph_parts.h"
#include "chart/night_plot.h"
#include "chart/svg_page.h"
#include "chart/svg_writer.h"

namespace cometpos::chart {

namespace {

// The layout's figures, px unless said.
constexpr double kPanelsBelowTitlePx = 24;  // the first panel's top below the title block
constexpr double kBelowPanelsPx = 40;       // the dates and the axis's name below the last panel
constexpr double kLegendRowPx = 16;
constexpr double kLegendBelowPanelsPx = 52;  // the legend's first baseline below the last panel
constexpr std::size_t kLegendColumns = 4;
constexpr double kLegendCharacterPx = 7;  // a legend text is cut to its column's width in these
constexpr double kPanelGapPx = 26;
constexpr double kLeastPanelsPx = 90;    // the three panels' height at the least
constexpr double kMinutesShare = 0.4;    // of the panels' height: the window's minutes
constexpr double kAltitudeShare = 0.35;  // the best altitude; the Moon the rest
constexpr double kLeastMoonPx = 30;
constexpr double kAxisNameBelowPx = 32;
constexpr double kDateLabelGapPx = 12;  // between two dates' labels at the least
constexpr double kCurveWidthPx = 1.6;
constexpr double kFewestMinutes = 60;    // the window axis's top at the least, minutes
constexpr double kMostMinutes = 1440;    // a window longer than a day is drawn as one
constexpr int kWantedMinuteTicks = 5;
constexpr double kMostDateTicks = 100;
constexpr double kFarthestDate = 1e7;    // days from 2000: dates beyond are left out
constexpr double kFarthestValue = 1e4;   // a figure is drawn at most this far out
constexpr const char* kMoonlessDash = "5 3";

// Where everything goes: the page, the shown title, the nights (those of
// finite dates within kFarthestDate) and their axis, and the three panels.
struct NightsLayout {
  PageSize page;
  std::vector<std::string> title;
  std::vector<double> dates;
  double d0 = 0, d1 = 0;  // the first and the last night
  double a0 = 0, a1 = 0;  // the axis's ends, half a night beyond them
  std::size_t series = 0;
  PlotSides sides{0, 0};
  double minuteStep = 0;
  Panel minutes{}, altitude{}, moon{};

  // A night's x.
  double xOf(double d) const { return sides.left + Panel::along(d - a0, a1 - a0) * (sides.right - sides.left); }
};

NightsLayout layoutOf(const NightsGraph& graph) {
  NightsLayout l;
  l.page = clampedPage(graph.widthPx, graph.heightPx);
  l.title = graphTitleLines(graph.titleLines);
  for (const CivilDay d : graph.dates) {
    if (std::isfinite(d.days) && std::fabs(d.days) < kFarthestDate) l.dates.push_back(d.days);
  }
  l.d0 = l.dates.empty() ? 0.0 : l.dates.front(), l.d1 = l.dates.empty() ? 0.0 : l.dates.back();
  l.series = std::min(graph.comets.size(), kMostPlottedComets);
  l.sides = plotSides(l.page);
  l.a0 = l.d0 - 0.5, l.a1 = std::max(l.d1, l.d0) + 0.5;
  const double legendRows = std::ceil(static_cast<double>(l.series + 2) / static_cast<double>(kLegendColumns));
  const double top = titleBottomPx(l.title) + kPanelsBelowTitlePx;
  const double bottom = l.page.heightPx - GraphLayout::kMarginPx - kBelowPanelsPx - kLegendRowPx * legendRows;
  const double gap = kPanelGapPx, usable = std::max(bottom - top - 2 * gap, kLeastPanelsPx);
  double most = kFewestMinutes;
  for (std::size_t k = 0; k < l.series; ++k) {
    for (const std::optional<double>& v : graph.comets[k].windowMinutes) {
      if (v && std::isfinite(*v)) most = std::max(most, std::min(*v, kMostMinutes));
    }
  }
  l.minuteStep = niceStep(most, kWantedMinuteTicks);
  const double left = l.sides.left, right = l.sides.right;
  const double upperTop = top, upperBottom = top + usable * kMinutesShare;
  const double middleBottom = upperBottom + gap + usable * kAltitudeShare;
  l.minutes = {left, upperTop, right, upperBottom, 0.0, std::ceil(most / l.minuteStep) * l.minuteStep};
  l.altitude = {left, upperBottom + gap, right, middleBottom, 0.0, 90.0};
  l.moon = {left, middleBottom + gap, right, std::max(middleBottom + gap + kLeastMoonPx, top + usable + 2 * gap), 0.0,
            1.0};
  return l;
}

// The value axes, the dates below (every k-th night, k the shortest step
// whose labels keep apart) with their grid through the panels, and the
// panels' frames.
void drawAxes(SvgWriter& svg, const NightsLayout& l) {
  drawValueAxis(svg, l.minutes, l.minuteStep, "", "window (min)");
  drawValueAxis(svg, l.altitude, 30.0, "\u00b0", "best altitude");
  drawValueAxis(svg, l.moon, 0.5, "", "Moon lit");
  const double labelWidth = textWidthPx("2024-10-14", GraphLayout::kTickFontPx) + kDateLabelGapPx;
  double every = 1;
  for (const double step : {1.0, 2.0, 5.0, 7.0, 14.0, 28.0, 61.0, 91.0, 182.0, 365.0, 730.0, 1461.0}) {
    every = step;
    if ((l.a1 - l.a0) / step * labelWidth <= l.sides.right - l.sides.left) break;
  }
  every = std::max(every, std::ceil((l.d1 - l.d0) / kMostDateTicks));
  openTicks(svg, "date-ticks");
  const double bottom = l.moon.bottom;
  for (double d = l.d0; d <= l.d1 + 1e-9 && !l.dates.empty(); d += every) {
    const double px = l.xOf(d);
    for (const Panel* panel : {&l.minutes, &l.altitude, &l.moon}) drawTimeGridLine(svg, px, *panel);
    drawTickMark(svg, px, bottom, bottom + GraphLayout::kTickMarkPx);
    svg.textElement("text", {{"x", px}, {"y", bottom + GraphLayout::kTickLabelBelowPx}}, formatIsoDate(d));
  }
  drawAxisName(svg, (l.sides.left + l.sides.right) / 2, bottom + kAxisNameBelowPx, "night (its evening's date)");
  svg.close();
  const struct {
    const Panel* panel;
    const char* quantity;
  } panels[] = {{&l.minutes, "window-minutes"}, {&l.altitude, "best-altitude"}, {&l.moon, "moon-illumination"}};
  for (const auto& p : panels) {
    const SvgAttribute data[] = {{"data-quantity", p.quantity},
                                 {"data-v0", SvgValue::exact(p.panel->low)},
                                 {"data-v1", SvgValue::exact(p.panel->high)},
                                 {"data-y0", SvgValue::exact(p.panel->bottom)},
                                 {"data-y1", SvgValue::exact(p.panel->top)}};
    drawPanelFrame(svg, *p.panel, data);
  }
}

// The curves: a polyline per run of nights with a value.
void drawCurves(SvgWriter& svg, const NightsLayout& l, const NightsGraph& graph) {
  const auto curve = [&](const Panel& panel, const char* cls, const std::string* name, const char* colour,
                         const char* dash, const std::function<std::optional<double>(std::size_t)>& value) {
    CurveRuns runs(svg, {cls, name, colour, kCurveWidthPx, dash});
    for (std::size_t k = 0; k < graph.dates.size(); ++k) {
      const std::optional<double> v = value(k);
      const double date = graph.dates[k].days;
      if (!v || !std::isfinite(*v) || !std::isfinite(date) || std::fabs(date) >= kFarthestDate) {
        runs.breakRun();
        continue;
      }
      runs.add(l.xOf(date), panel.y(std::clamp(*v, -kFarthestValue, kFarthestValue)));
    }
    runs.finish();
  };
  const auto at = [](const std::vector<std::optional<double>>& values, std::size_t k) {
    return k < values.size() ? values[k] : std::nullopt;
  };
  for (std::size_t s = 0; s < l.series; ++s) {
    const NightSeries& c = graph.comets[s];
    curve(l.minutes, "window-minutes", &c.name, cometColour(s), "",
          [&](std::size_t k) { return at(c.windowMinutes, k); });
    if (!c.moonlessMinutes.empty()) {
      curve(l.minutes, "moonless-minutes", &c.name, cometColour(s), kMoonlessDash,
            [&](std::size_t k) { return at(c.moonlessMinutes, k); });
    }
    curve(l.altitude, "best-altitude", &c.name, cometColour(s), "",
          [&](std::size_t k) { return at(c.bestAltitudeDeg, k); });
  }
  curve(l.moon, "moon-illumination", nullptr, kMoonColour, "", [&](std::size_t k) {
    return k < graph.moonFractions.size() ? std::optional(graph.moonFractions[k]) : std::nullopt;
  });
}

// The legend: the comets, four to a row, then what the dashes are.
void drawLegend(SvgWriter& svg, const NightsLayout& l, const NightsGraph& graph) {
  openLegend(svg);
  const double column = (l.sides.right - l.sides.left) / static_cast<double>(kLegendColumns);
  double y = l.moon.bottom + kLegendBelowPanelsPx;
  std::size_t slot = 0;
  const auto entry = [&](const std::string& text, const char* colour, const char* dash) {
    const double x = l.sides.left + column * static_cast<double>(slot % kLegendColumns);
    y += slot > 0 && slot % kLegendColumns == 0 ? kLegendRowPx : 0;
    drawLegendEntry(svg, x, y, shownText(text, static_cast<std::size_t>(column / kLegendCharacterPx)), colour, dash);
    ++slot;
  };
  for (std::size_t s = 0; s < l.series; ++s) entry(graph.comets[s].name, cometColour(s), "");
  if (std::any_of(graph.comets.begin(), graph.comets.begin() + static_cast<std::ptrdiff_t>(l.series),
                  [](const NightSeries& c) { return !c.moonlessMinutes.empty(); })) {
    entry("window without the Moon", "#000000", kMoonlessDash);
  }
  entry("the Moon's lit fraction", kMoonColour, "");
  svg.close();
}

}  // namespace

std::string nightsGraphSvg(const NightsGraph& graph) {
  const NightsLayout layout = layoutOf(graph);
  SvgWriter svg;
  const std::string first = formatIsoDate(layout.d0), last = formatIsoDate(layout.d1);
  const SvgAttribute hooks[] = {{"data-d0", first},
                                {"data-d1", last},
                                {"data-x0", SvgValue::exact(layout.xOf(layout.d0))},
                                {"data-x1", SvgValue::exact(layout.xOf(layout.d1))}};
  openGraph(svg, layout.page, hooks, layout.title, "Nights");
  drawBackground(svg, layout.page, layout.title);
  drawAxes(svg, layout);
  drawCurves(svg, layout, graph);
  drawLegend(svg, layout, graph);
  return svg.finish();
}

}  // namespace cometpos::chart

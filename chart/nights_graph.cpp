/*
 * Turns the nightly figures of several comets and the Moon into one SVG page of three stacked
 * panels on a shared date axis. The layout and the scales are worked out first, because the number
 * of legend rows decides how much height is left for the panels. Then a single SvgWriter takes the
 * root element, axes, date ticks, panel frames, curves and legend in that order, and later shapes
 * paint over earlier ones. A missing or unusable value interrupts its curve and leaves the rest of
 * the page as it was.
 */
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


}  // namespace

// The dates must be in ascending order, since the first and last usable ones become the ends of
// the axis. With no usable date both ends are day 0 and no date ticks are drawn, but the document
// is still complete.
std::string nightsGraphSvg(const NightsGraph& graph) {
  const PageSize page = clampedPage(graph.widthPx, graph.heightPx);
  const double width = page.widthPx, height = page.heightPx, margin = GraphLayout::kMarginPx;
  const double font = GraphLayout::kTickFontPx;
  const std::vector<std::string> title = graphTitleLines(graph.titleLines);
  std::vector<double> dates;
  for (const double d : graph.dates) {
    // The same test decides in the curve code below which nights get a vertex; keep the two alike,
    // or a point could fall outside the range the axis was built for.
    if (std::isfinite(d) && std::fabs(d) < 1e7) dates.push_back(d);
  }
  const double d0 = dates.empty() ? 0.0 : dates.front(), d1 = dates.empty() ? 0.0 : dates.back();
  const std::size_t series = std::min(graph.comets.size(), kMostPlottedComets);

  const double plotLeft = margin + 52, plotRight = width - margin - 16;
  // A night's x: the axis reaches half a night beyond the first and the last.
  const double a0 = d0 - 0.5, a1 = std::max(d1, d0) + 0.5;
  // The half nights at both ends keep the span at one day or more, so a single date does not give
  // an axis of zero length.
  const auto xOf = [&](double d) { return plotLeft + Panel::along(d - a0, a1 - a0) * (plotRight - plotLeft); };
  // Two entries besides the comets are counted, the dashed line's and the Moon's, four to a row: 3
  // comets give 5 / 4, rounded up to 2 rows. The dashed entry's place is reserved even when it is
  // not drawn.
  const double legendRows = std::ceil(static_cast<double>(series + 2) / 4.0);
  const double top = titleBottomPx(title) + 24, bottom = height - margin - 40 - 16 * legendRows;
  const double gap = 26, usable = std::max(bottom - top - 2 * gap, 90.0);
  // The minutes axis covers at least an hour, and a value above a day (1440 minutes) counts as a
  // day, so one wild figure cannot flatten the other curves.
  double most = 60.0;
  for (std::size_t k = 0; k < series; ++k) {
    for (const std::optional<double>& v : graph.comets[k].windowMinutes) {
      if (v && std::isfinite(*v)) most = std::max(most, std::min(*v, 1440.0));
    }
  }
  const double minuteStep = niceStep(most, 5);
  const double upperTop = top, upperBottom = top + usable * 0.4;
  const double middleBottom = upperBottom + gap + usable * 0.35;
  // The top of the axis is rounded up to a whole step, so that it ends on a tick: with a longest
  // window of 130 and a step of 20 it is 140.
  const Panel minutes{plotLeft, upperTop, plotRight, upperBottom, 0.0, std::ceil(most / minuteStep) * minuteStep};
  const Panel altitude{plotLeft, upperBottom + gap, plotRight, middleBottom, 0.0, 90.0};
  // The Moon's panel gets the remaining quarter of the usable height, but at least 30 px: at the
  // minimum of 90 its share would be 22.5.
  const Panel moon{plotLeft, middleBottom + gap, plotRight, std::max(middleBottom + gap + 30, top + usable + 2 * gap),
                   0.0, 1.0};

  SvgWriter svg;
  const std::string first = formatIsoDate(d0), last = formatIsoDate(d1);
  // A text attribute only refers to its characters, so both dates are kept in named strings that
  // outlive the call writing the root.
  const SvgAttribute hooks[] = {{"data-d0", first},
                                {"data-d1", last},
                                {"data-x0", SvgValue::exact(xOf(d0))},
                                {"data-x1", SvgValue::exact(xOf(d1))}};
  openSvgRoot(svg, page, hooks);
  svg.textElement("title", {}, title.empty() ? std::string("Nights") : title.front());
  svg.empty("rect", {{"x", 0}, {"y", 0}, {"width", width}, {"height", height}, {"fill", "#ffffff"}});
  drawTitle(svg, title);
  drawValueAxis(svg, minutes, minuteStep, "", "window (min)");
  drawValueAxis(svg, altitude, 30.0, "\u00b0", "best altitude");
  drawValueAxis(svg, moon, 0.5, "", "Moon lit");

  // Dates: every k-th night, k the shortest step whose labels keep apart.
  const double labelWidth = textWidthPx("2024-10-14", font) + 12;
  // The first step whose labels fit side by side wins. For 60 nights, 80 px labels and a 960 px
  // axis, steps 1 and 2 need 4800 and 2400 px, while step 5 needs exactly 960. If none fits, the
  // longest step stays.
  double every = 1;
  for (const double step : {1.0, 2.0, 5.0, 7.0, 14.0, 28.0, 61.0, 91.0, 182.0, 365.0, 730.0, 1461.0}) {
    every = step;
    if ((a1 - a0) / step * labelWidth <= plotRight - plotLeft) break;
  }
  every = std::max(every, std::ceil((d1 - d0) / 100.0));  // at most about 100 ticks
  svg.open("g", {{"class", "date-ticks"}, {"font-size", font}, {"fill", "#333333"}, {"text-anchor", "middle"}});
  for (double d = d0; d <= d1 + 1e-9 && !dates.empty(); d += every) {
    const double px = xOf(d);
    for (const Panel* panel : {&minutes, &altitude, &moon}) {
      svg.empty("line", {{"x1", px}, {"y1", panel->top}, {"x2", px}, {"y2", panel->bottom}, {"stroke", kGridColour},
                         {"stroke-width", 0.7}});
    }
    svg.empty("line", {{"x1", px}, {"y1", moon.bottom}, {"x2", px}, {"y2", moon.bottom + 4}, {"stroke", "#000000"}});
    svg.textElement("text", {{"x", px}, {"y", moon.bottom + 16}}, formatIsoDate(d));
  }
  svg.textElement("text", {{"x", (plotLeft + plotRight) / 2}, {"y", moon.bottom + 32}, {"font-size", 12}},
                  "night (its evening's date)");
  svg.close();
  // In each frame's data, v0 belongs to y0, the bottom edge, and v1 to y1, the top edge, so a
  // reader can turn pixels back into values.
  const struct {
    const Panel* panel;
    const char* quantity;
  } panels[] = {{&minutes, "window-minutes"}, {&altitude, "best-altitude"}, {&moon, "moon-illumination"}};
  for (const auto& p : panels) {
    svg.empty("rect", {{"class", "panel"},
                       {"data-quantity", p.quantity},
                       {"data-v0", SvgValue::exact(p.panel->low)},
                       {"data-v1", SvgValue::exact(p.panel->high)},
                       {"data-y0", SvgValue::exact(p.panel->bottom)},
                       {"data-y1", SvgValue::exact(p.panel->top)},
                       {"x", p.panel->left},
                       {"y", p.panel->top},
                       {"width", p.panel->right - p.panel->left},
                       {"height", p.panel->bottom - p.panel->top},
                       {"fill", "none"},
                       {"stroke", "#000000"}});
  }

  // The curves: a polyline per run of nights with a value.
  const auto curve = [&](const Panel& panel, const char* cls, const std::string* name, const char* colour,
                         const char* dash, const std::function<std::optional<double>(std::size_t)>& value) {
    std::string data;
    const auto flush = [&] {
      drawCurve(svg, cls, name, data, colour, 1.6, dash);
      data.clear();
    };
    // Runs over the caller's dates, not the filtered copy, so that k stays the index into every
    // series.
    for (std::size_t k = 0; k < graph.dates.size(); ++k) {
      const std::optional<double> v = value(k);
      if (!v || !std::isfinite(*v) || !std::isfinite(graph.dates[k]) || std::fabs(graph.dates[k]) >= 1e7) {
        flush();
        continue;
      }
      // Limiting the value to 10000 either way keeps the coordinate to a moderate size for absurd
      // input.
      appendPoint(data, xOf(graph.dates[k]), panel.y(std::clamp(*v, -1e4, 1e4)));
    }
    flush();
  };
  // A series shorter than the dates reads as having no value for the remaining nights, which
  // breaks the curve there.
  const auto at = [](const std::vector<std::optional<double>>& values, std::size_t k) {
    return k < values.size() ? values[k] : std::nullopt;
  };
  for (std::size_t s = 0; s < series; ++s) {
    const NightSeries& c = graph.comets[s];
    curve(minutes, "window-minutes", &c.name, cometColour(s), "", [&](std::size_t k) { return at(c.windowMinutes, k); });
    if (!c.moonlessMinutes.empty()) {
      curve(minutes, "moonless-minutes", &c.name, cometColour(s), "5 3",
            [&](std::size_t k) { return at(c.moonlessMinutes, k); });
    }
    curve(altitude, "best-altitude", &c.name, cometColour(s), "", [&](std::size_t k) { return at(c.bestAltitudeDeg, k); });
  }
  curve(moon, "moon-illumination", nullptr, kMoonColour, "", [&](std::size_t k) {
    return k < graph.moonFractions.size() ? std::optional(graph.moonFractions[k]) : std::nullopt;
  });

  // The legend: the comets, four to a row, then what the dashes are.
  svg.open("g", {{"class", "legend"}, {"font-size", 11}, {"fill", "#000000"}});
  const double column = (plotRight - plotLeft) / 4;
  // The first row clears the date labels at 16 px and the axis name at 32 px below the panels.
  // With the 40 px and 16 px a row set aside above, the last row's baseline falls 4 px above the
  // bottom margin, unless the panels were held at their minimum heights.
  double y = moon.bottom + 52;
  std::size_t slot = 0;
  const auto entry = [&](const std::string& text, const char* colour, const char* dash) {
    const double x = plotLeft + column * static_cast<double>(slot % 4);
    // Slots 4, 8 and so on start a new row; y has to move before the line and the text that use it
    // are written.
    y += slot > 0 && slot % 4 == 0 ? 16 : 0;
    std::vector<SvgAttribute> line = {{"x1", x}, {"y1", y - 4}, {"x2", x + 26}, {"y2", y - 4}, {"stroke", colour},
                                      {"stroke-width", 1.8}};
    if (*dash) line.push_back({"stroke-dasharray", dash});
    svg.empty("line", line);
    svg.textElement("text", {{"x", x + 32}, {"y", y}}, shownText(text, static_cast<std::size_t>(column / 7)));
    ++slot;
  };
  for (std::size_t s = 0; s < series; ++s) entry(graph.comets[s].name, cometColour(s), "");
  // Looks only at the comets drawn, so a dashed line belonging to a comet past the limit adds no
  // entry.
  if (std::any_of(graph.comets.begin(), graph.comets.begin() + static_cast<std::ptrdiff_t>(series),
                  [](const NightSeries& c) { return !c.moonlessMinutes.empty(); })) {
    entry("window without the Moon", "#000000", "5 3");
  }
  entry("the Moon's lit fraction", kMoonColour, "");
  svg.close();
  return svg.finish();
}

}  // namespace cometpos::chart

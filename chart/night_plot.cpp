/*
 * Lays out and writes one SVG page of altitude against time for several comets and the Moon. The
 * vertical layout is settled before anything is written: the title's height fixes the top of the
 * plot, and the rows needed for windows and legend fix its bottom. Two mappings, xOf for time and
 * panel.y for altitude, then place everything in the plot, so shades, ticks, curves and windows
 * line up. Later elements cover earlier ones, which makes the order of the blocks significant.
 * Below the plot a running y carries on from the window rows to the legend.
 */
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

}  // namespace

// The colours repeat after the table's ten, so comet 10 shares the colour of comet 0. Legend,
// curve and window rows pass the same index, which is what ties them together.
const char* cometColour(std::size_t k) { return kColours[k % std::size(kColours)]; }

std::string nightPlotSvg(const NightPlot& plot) {
  const PageSize page = clampedPage(plot.widthPx, plot.heightPx);
  const double width = page.widthPx, height = page.heightPx, margin = GraphLayout::kMarginPx;
  const double font = GraphLayout::kTickFontPx;
  const std::vector<std::string> title = graphTitleLines(plot.titleLines);
  double t0 = plot.t0Days, t1 = plot.t1Days;
  // A range that is not finite, is empty or reversed, or exceeds a million days is replaced by day
  // 0 to 1, so the divisions by t1 - t0 and the tick loop below work on a sound span.
  if (!std::isfinite(t0) || !std::isfinite(t1) || !(t1 > t0) || t1 - t0 > 1e6) t0 = 0.0, t1 = 1.0;
  // This cap governs the legend, the curves, the window rows and the height reserved for them
  // alike; comets past it appear nowhere.
  const std::size_t curves = std::min(plot.comets.size(), kMostPlottedComets);

  // The legend's entries, and the rows they take at the bottom.
  struct Entry {
    std::string text;
    const char* colour;
    const char* dash;
  };
  std::vector<Entry> entries;
  for (std::size_t k = 0; k < curves; ++k) entries.push_back({shownText(plot.comets[k].name, 60), cometColour(k), ""});
  if (!plot.moon.empty()) entries.push_back({"the Moon", kMoonColour, "6 4"});
  entries.push_back({"minimum altitude " + fixedText(plot.minAltitudeDeg, 1) + "\u00b0", "#000000", "2 3"});
  const double legendRowPx = 16, stripRowPx = 9;
  const double plotLeft = margin + 52, plotRight = width - margin - 16;
  int legendRows = 1;
  // A dry run of the legend's wrapping, needed because the row count decides the plot's height.
  // Its widths and wrap test must stay equal to those of the drawing loop at the end. An entry
  // already at the left edge never wraps, so one wider than the row leaves no blank row before it.
  for (double x = plotLeft; const Entry& e : entries) {
    const double w = 32 + textWidthPx(e.text, 11) + 20;
    if (x + w > plotRight && x > plotLeft) ++legendRows, x = plotLeft;
    x += w;
  }
  const bool local = !plot.localTicks.empty();
  // The local clock needs the taller gap: its tick labels sit 8 px above the plot and its axis
  // name 24 px above.
  const double plotTop = titleBottomPx(title) + (local ? 44 : 20);
  const double stripHeight = curves > 0 ? 16 + stripRowPx * static_cast<double>(curves) : 0;
  // The height left after the time axis, window rows and legend, but at least 100 px. With a 700
  // px page, three comets and one legend row, the strip takes 16 + 27 = 43 and the bottom falls at
  // 700 - 22 - 38 - 43 - 16 - 6 = 575, if the title leaves room.
  const double plotBottom =
      std::max(plotTop + 100, height - margin - 38 - stripHeight - legendRowPx * legendRows - 6);
  const Panel panel{plotLeft, plotTop, plotRight, plotBottom, 0.0, 90.0};
  const auto xOf = [&](double t) { return plotLeft + Panel::along(t - t0, t1 - t0) * (plotRight - plotLeft); };

  SvgWriter svg;
  const std::string start = isoUt(t0), end = isoUt(t1);
  // The pairs let a reader of the document turn pixels back into time and altitude: x0 belongs to
  // t0, and y0, the plot's bottom edge, to alt0.
  const SvgAttribute hooks[] = {{"data-t0", start},
                                {"data-t1", end},
                                {"data-x0", SvgValue::exact(plotLeft)},
                                {"data-x1", SvgValue::exact(plotRight)},
                                {"data-alt0", SvgValue::exact(panel.low)},
                                {"data-alt1", SvgValue::exact(panel.high)},
                                {"data-y0", SvgValue::exact(plotBottom)},
                                {"data-y1", SvgValue::exact(plotTop)}};
  openSvgRoot(svg, page, hooks);
  svg.textElement("title", {}, title.empty() ? std::string("Altitudes through the night") : title.front());
  svg.open("defs");
  svg.open("clipPath", {{"id", "plot-area"}});
  svg.empty("rect", {{"x", plotLeft}, {"y", plotTop}, {"width", plotRight - plotLeft}, {"height", plotBottom - plotTop}});
  svg.close();
  svg.close();
  svg.empty("rect", {{"x", 0}, {"y", 0}, {"width", width}, {"height", height}, {"fill", "#ffffff"}});
  drawTitle(svg, title);

  // The twilights, under everything else.
  svg.open("g", {{"class", "twilights"}, {"clip-path", "url(#plot-area)"}});
  for (const TwilightShade& shade : plot.twilights) {
    const double a = std::max(shade.span.start, t0), b = std::min(shade.span.end, t1);
    // Written as a negation so that a span with a NaN end is skipped too, along with those wholly
    // outside the plot.
    if (!(b > a)) continue;
    svg.empty("rect", {{"class", "twilight"},
                       {"data-level", levelName(shade.level)},
                       {"data-start", isoUt(a)},
                       {"data-end", isoUt(b)},
                       {"x", xOf(a)},
                       {"y", plotTop},
                       {"width", xOf(b) - xOf(a)},
                       {"height", plotBottom - plotTop},
                       {"fill", shadeColour(shade.level)}});
  }
  svg.close();
  // Comes after the twilights, whose opaque fills would otherwise hide the grid.
  drawValueAxis(svg, panel, 10.0, "\u00b0", "apparent altitude");

  // Whole hours of UT below, the local clock above.
  const double spanHours = (t1 - t0) * 24.0;
  double everyHours = 1;
  // Takes the first step that leaves at most 16 intervals: 14 hours keep 1, while 30 hours fail at
  // 1 and take 2, giving 15. If none is enough, the last, 192, stays.
  for (const double h : {1.0, 2.0, 3.0, 4.0, 6.0, 12.0, 24.0, 48.0, 96.0, 192.0}) {
    everyHours = h;
    if (spanHours / h <= 16) break;
  }
  svg.open("g", {{"class", "time-ticks"}, {"font-size", font}, {"fill", "#333333"}, {"text-anchor", "middle"}});
  // Ticks fall on multiples of the step counted from day 0, not from t0. For t0 = 10.74 and a step
  // of 2, 257.76 hours round up to 258, hour 18 of day 10. The 1e-9 keeps a tick lying on t0
  // itself.
  const double firstHour = std::ceil(t0 * 24.0 / everyHours - 1e-9) * everyHours;
  for (int k = 0; k < 200; ++k) {
    const double t = (firstHour + k * everyHours) / 24.0;
    if (t > t1 + 1e-9) break;
    const double px = xOf(t);
    char text[32];
    const std::string label(text, formatIsoMinute(t, ' ', text));
    svg.empty("line", {{"x1", px}, {"y1", plotTop}, {"x2", px}, {"y2", plotBottom}, {"stroke", kGridColour},
                       {"stroke-width", 0.7}});
    svg.empty("line", {{"x1", px}, {"y1", plotBottom}, {"x2", px}, {"y2", plotBottom + 4}, {"stroke", "#000000"}});
    // Characters 11 to 15 of "2024-10-14 23:00" are the clock time; a shorter text is shown whole
    // rather than cut.
    svg.textElement("text", {{"x", px}, {"y", plotBottom + 16}}, label.size() >= 16 ? label.substr(11, 5) : label);
  }
  svg.textElement("text", {{"x", (plotLeft + plotRight) / 2}, {"y", plotBottom + 32}, {"font-size", 12}}, "UT");
  svg.close();
  if (local) {
    svg.open("g", {{"class", "local-ticks"}, {"font-size", font}, {"fill", "#333333"}, {"text-anchor", "middle"}});
    double lastRight = -1e300;
    for (const TimeTick& tick : plot.localTicks) {
      if (!(tick.utDays >= t0 && tick.utDays <= t1)) continue;
      const double px = xOf(tick.utDays);
      const std::string label = shownText(tick.label, 12);
      svg.empty("line", {{"x1", px}, {"y1", plotTop - 4}, {"x2", px}, {"y2", plotTop}, {"stroke", "#000000"}});
      const Box box = textBox(px, plotTop - 8, label, font, "middle");
      // A label that would come within 6 px of the last one written is left out, though its mark
      // stays. lastRight moves only for written labels, so this relies on the ticks coming in
      // rising time.
      if (box.left < lastRight + 6) continue;
      lastRight = box.right;
      svg.textElement("text", {{"x", px}, {"y", plotTop - 8}}, label);
    }
    svg.textElement("text", {{"x", (plotLeft + plotRight) / 2}, {"y", plotTop - 24}, {"font-size", 12}},
                    shownText(plot.localAxisName, 60));
    svg.close();
  }
  svg.empty("rect", {{"class", "panel"},
                     {"x", plotLeft},
                     {"y", plotTop},
                     {"width", plotRight - plotLeft},
                     {"height", plotBottom - plotTop},
                     {"fill", "none"},
                     {"stroke", "#000000"}});

  // The curves: one polyline per run of finite points, clipped to the plot.
  svg.open("g", {{"class", "curves"}, {"clip-path", "url(#plot-area)"}});
  const auto curve = [&](const std::vector<AltitudePoint>& points, const char* cls, const std::string* name,
                         const char* colour, const char* dash) {
    std::string data;
    // Ends the current run. Calling it with nothing gathered is harmless, since drawCurve ignores
    // empty points, so consecutive gaps need no special case.
    const auto flush = [&] {
      drawCurve(svg, cls, name, data, colour, 1.8, dash);
      data.clear();
    };
    for (const AltitudePoint& p : points) {
      // Points up to a day outside the range are kept so that a curve can run on to the plot's
      // edge, where the clip path cuts it; those farther out break the line as a non-finite one
      // does.
      if (!std::isfinite(p.utDays) || !std::isfinite(p.altitudeDeg) || p.utDays < t0 - 1 || p.utDays > t1 + 1) {
        flush();
        continue;
      }
      // The clamp bounds the pixel coordinates without changing what is seen of a point, as both
      // limits lie far outside the 0 to 90 shown.
      appendPoint(data, xOf(p.utDays), panel.y(std::clamp(p.altitudeDeg, -360.0, 360.0)));
    }
    flush();
  };
  // The Moon goes first so that the comets' curves lie over it.
  curve(plot.moon, "moon", nullptr, kMoonColour, "6 4");
  for (std::size_t k = 0; k < curves; ++k) {
    curve(plot.comets[k].points, "altitude", &plot.comets[k].name, cometColour(k), "");
  }
  // A limit off the axis, or NaN, draws no line, but its legend entry remains.
  if (plot.minAltitudeDeg >= panel.low && plot.minAltitudeDeg <= panel.high) {
    const double y = panel.y(plot.minAltitudeDeg);
    svg.empty("line", {{"class", "min-alt"}, {"data-alt", SvgValue::exact(plot.minAltitudeDeg)}, {"x1", plotLeft},
                       {"y1", y}, {"x2", plotRight}, {"y2", y}, {"stroke", "#000000"}, {"stroke-width", 1.2},
                       {"stroke-dasharray", "2 3"}});
  }
  svg.close();

  // The windows, a row a comet below the time axis.
  double y = plotBottom + 44;
  if (curves > 0) {
    svg.open("g", {{"class", "windows"}, {"font-size", font}, {"fill", "#333333"}});
    svg.textElement("text", {{"x", plotLeft - 6}, {"y", y + 0.35 * font}, {"text-anchor", "end"}}, "windows");
    for (std::size_t k = 0; k < curves; ++k) {
      for (const TimeSpan& w : plot.comets[k].windows) {
        const double a = std::max(w.start, t0), b = std::min(w.end, t1);
        // Unlike the twilights, a window of zero length is kept; the minimum width of 1 px below
        // makes it visible.
        if (!(b >= a)) continue;
        svg.empty("rect", {{"class", "window"},
                           {"data-name", plot.comets[k].name},
                           {"data-start", isoUt(a)},
                           {"data-end", isoUt(b)},
                           {"x", xOf(a)},
                           {"y", y - stripRowPx / 2 + 1},
                           {"width", std::max(xOf(b) - xOf(a), 1.0)},
                           {"height", stripRowPx - 2},
                           {"fill", cometColour(k)}});
      }
      y += stripRowPx;
    }
    svg.close();
    // After the loop y is one row past the last, so this puts it 16 px below the last row's
    // centre. With three comets the legend's first baseline comes to 44 + 27 + 7 + 8 = 86 px below
    // the plot.
    y += 16 - stripRowPx;
  }

  // The legend.
  svg.open("g", {{"class", "legend"}, {"font-size", 11}, {"fill", "#000000"}});
  double x = plotLeft;
  y += 8;
  for (const Entry& e : entries) {
    const double w = 32 + textWidthPx(e.text, 11) + 20;
    // Repeats the wrap test of the dry run; a difference would give more or fewer rows than the
    // height reserved.
    if (x + w > plotRight && x > plotLeft) x = plotLeft, y += legendRowPx;
    std::vector<SvgAttribute> line = {{"x1", x}, {"y1", y - 4}, {"x2", x + 26}, {"y2", y - 4}, {"stroke", e.colour},
                                      {"stroke-width", 1.8}};
    if (*e.dash) line.push_back({"stroke-dasharray", e.dash});
    svg.empty("line", line);
    svg.textElement("text", {{"x", x + 32}, {"y", y}}, e.text);
    x += w;
  }
  svg.close();
  return svg.finish();
}

}  // namespace cometpos::chart

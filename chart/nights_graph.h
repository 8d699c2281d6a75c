#pragma once
// Nights one after another: for each night of a range, a comet's window
// (its minutes, those without the Moon), its best altitude, and the Moon's
// lit fraction, in three panels on one axis of dates, as an SVG document.
#include <optional>
#include <string>
#include <vector>

#include "calendar/civil_date.h"

namespace cometpos::chart {

// A comet's figures night by night: a value (or none, which breaks the
// curve) for each night of NightsGraph::dates.
struct NightSeries {
  std::string name;                                    // untrusted text
  std::vector<std::optional<double>> windowMinutes;    // the window's length, minutes
  std::vector<std::optional<double>> moonlessMinutes;  // of it without the Moon; empty: not drawn
  std::vector<std::optional<double>> bestAltitudeDeg;  // the best moment's apparent altitude, degrees
};

struct NightsGraph {
  // Title lines (untrusted text: replaced, escaped, cut at 140 characters,
  // at most 4 shown).
  std::vector<std::string> titleLines;
  std::vector<CivilDay> dates;        // the nights, in order
  std::vector<NightSeries> comets;    // at most 10 drawn, each in its colour (cometColour)
  std::vector<double> moonFractions;  // the Moon's lit fraction each night, 0 .. 1
  double widthPx = 1123;              // the page, clamped to [400, 4000] x [300, 4000]
  double heightPx = 794;
};

// The graph, a complete SVG document (UTF-8): window minutes above, best
// altitude (0° to 90°) in the middle, the Moon's lit fraction (0 to 1)
// below, a vertex a night. The root <svg> carries data-d0 and data-d1 (the
// first and last night, "YYYY-MM-DD") and data-x0 and data-x1 (their
// pixels: a night's x is linear in its date); each panel is a <rect
// class="panel" data-quantity="window-minutes|best-altitude|moon-illumination"
// data-v0 data-v1 data-y0 data-y1> (the values at its bottom and top and
// their pixels); the curves are <polyline class="window-minutes|moonless-minutes|best-altitude"
// data-name="NAME"> per run of values and <polyline class="moon-illumination">.
std::string nightsGraphSvg(const NightsGraph& graph);

}  // namespace cometpos::chart

#pragma once
// A brightness graph: a comet's total magnitude against the date, with its
// elongation from the Sun (and, if given, its best altitude) below on the
// same time axis, as an SVG document.
#include <optional>
#include <string>
#include <vector>

#include "requests/chart_request.h"
#include "timescale/instant.h"

namespace cometpos::chart {

struct GraphPoint {
  Instant at;                               // the time, drawn on the scale of GraphOptions::timeScale
  std::string label;                        // the date shown at a tick, "YYYY-MM-DDTHH:MM" (any text)
  std::optional<double> m1;                 // total magnitude, if known
  double elongationDeg;                     // elongation from the Sun, degrees
  std::optional<double> bestAltitudeDeg;    // best altitude in the night, degrees, if computed
};

struct GraphOptions {
  // Title lines (untrusted text: replaced, escaped, cut at 140 characters,
  // at most 4 shown).
  std::vector<std::string> titleLines;
  // The page, px; clamped to [400, 4000] x [300, 4000].
  double widthPx = 1123;
  double heightPx = 794;
  // The time axis's scale (the labels' scale: UT for a site's table, else TT).
  TimeScale timeScale = TimeScale::tt;
  // Estimates drawn in the upper panel, those within the points' dates, as
  // <circle class="obs" data-line data-status>; the magnitude axis takes
  // them in.
  std::vector<GraphObservation> observations = {};
};

// The graph, a complete SVG document (UTF-8).
//
// Upper panel: m1 against time, the magnitude axis inverted (brighter up).
// Lower panel: elongation (and best altitude) in degrees, same time axis.
// Date ticks are labelled with the points' labels at an interval chosen so
// that the labels do not overlap. Each curve is drawn as
// <polyline class="m1">, <polyline class="elongation"> and
// <polyline class="altitude"> with one vertex per point, in the points'
// order. A point without m1 (or with a non-finite one) breaks the m1 curve:
// each run of consecutive points with m1 is its own polyline (a run of one
// point is also marked by a <circle class="m1-point">); the same holds for
// the altitude and for a non-finite elongation. A point whose time is not
// finite is left out altogether and breaks every curve.
std::string brightnessGraphSvg(const std::vector<GraphPoint>& points, const GraphOptions& options);

}  // namespace cometpos::chart

#pragma once
// The finder chart's selection: which stars, constellation figures and
// names, grid lines and track points enter a frame, each with its pixels.
// Every routine takes the frame and returns only what is inside it (or, for
// lines, near it), so that a larger catalogue can be culled by region here
// without the labels or the writer knowing.
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "chart/chart_frame.h"
#include "chart/finder_chart.h"

namespace cometpos::chart {

// A catalogue star inside the frame.
struct FrameStar {
  int hr;       // Harvard Revised number (skydata/sky_catalogue.h)
  double vMag;  // Johnson V magnitude
  Pixel at;     // its J2000 place's pixel, inside the frame
};

// The stars of the Bright Star Catalogue to limitingMag (V) whose pixel is
// inside the frame, faintest first (so that bright discs are drawn on top);
// stars of one magnitude in the order std::sort leaves them in the whole
// catalogue's list to limitingMag. Only the stars within the frame's reach
// of the centre in declination are projected.
std::vector<FrameStar> starsInFrame(const ChartFrame& frame, double limitingMag);

// A constellation whose name's place (skydata's label point, J2000) is
// inside the frame.
struct FrameName {
  std::string_view name;  // the Latin name
  Pixel at;               // px: where the name's middle and baseline go
};

// Those constellations, in the catalogue's order.
std::vector<FrameName> constellationNamesInFrame(const ChartFrame& frame);

// Pieces of polylines, px, each of at least two points: piece k is
// points[starts[k]] up to points[starts[k + 1]] (the end for the last),
// that one left out.
struct PixelRuns {
  std::vector<Pixel> points;
  std::vector<std::size_t> starts;
};

// The constellation figures near the frame: each segment of skydata's
// stick figures drawn as a great circle in steps of at most 1 deg; only the
// steps that come within 20 px of the frame are kept (the clip path makes
// the exact cut), joined into runs.
PixelRuns constellationFiguresNearFrame(const ChartFrame& frame);

// One line of the RA/Dec grid (J2000): a meridian from Dec -(90 - min(decStep,
// 10)) to +(90 - ...) in steps of 0.5 deg, or a parallel from RA 0 to 360 deg
// in steps of 0.5 deg; every point's pixel, nothing where it cannot be placed.
struct GridLine {
  bool meridian;
  double valueDeg;  // the meridian's RA or the parallel's Dec, degrees
  std::vector<std::optional<Pixel>> points;
};

struct FrameGrid {
  double raStepDeg;   // between meridians: 1, 2.5, 5, 7.5, 15, 30, 45, 60 or 90 deg
  double decStepDeg;  // between parallels: 1, 2, 5, 10, 15, 20 or 30 deg
  std::vector<GridLine> lines;          // the meridians from RA 0 up, then the parallels from the south up
  PixelRuns meridianRuns;               // the meridians' steps that come within 40 px of the frame
  PixelRuns parallelRuns;               // the parallels' steps that come within 40 px of the frame
};

// The grid of the frame: about 7 meridians across its width (more apart
// toward a pole) and 8 parallels across its larger dimension, at round steps.
FrameGrid gridOfFrame(const ChartFrame& frame);

// The pixel of each point of the track (J2000 radians), in its order;
// nothing for a point whose place is not finite or cannot be placed.
std::vector<std::optional<Pixel>> trackPixels(const ChartFrame& frame, const std::vector<TrackPoint>& track);

}  // namespace cometpos::chart

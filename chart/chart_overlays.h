#pragma once
// What the finder chart draws over the sky at fixed places of its frame: the
// field of view at the centre, a scale bar, the north and east arrows and
// the list of close approaches, each laid out from the frame alone.
#include <optional>
#include <string>
#include <vector>

#include "chart/chart_frame.h"
#include "chart/chart_labels.h"
#include "chart/finder_chart.h"
#include "requests/chart_request.h"

namespace cometpos::chart {

// The field of view at the centre, px: a circle of radius rx (= ry), or a
// rectangle of half sizes rx (east-west) and ry (north-south). A diameter of
// theta on the sky is 2 scale 2 tan(theta / 4) on the page (the projection
// is exact along lines through the centre).
struct FovShape {
  bool rectangle;
  double cx, cy;
  double rx, ry;
  std::string label;  // "fov 42′", "fov 60′ × 40′", "fov 60′ × 40′ PA 30°"
  // The rectangle turned on the page by this, degrees clockwise (SVG's
  // rotate), for its position angle in the chart's view; 0 unturned.
  double rotationDeg = 0;
};
FovShape fovShape(const ChartFrame& frame, const FieldOfView& fov);

// A bar of a round length on the sky (1′, 2′, 5′, 10′, 15′, 30′, 1°, 2°,
// 5°, 10°, 20° or 30°) at the centre's scale, the longest at most a fifth of
// the frame's width, in the lower left corner of the frame with its length
// written above it.
struct ScaleBar {
  double x, y;       // px: its left end
  double lengthPx;
  double arcmin;     // its length on the sky
  std::string text;  // "30′", "2°"
  Box box;           // bar and text, with 3 px around
};
ScaleBar layoutScaleBar(const ChartFrame& frame);

// Arrows toward north and east on the sky, 24 px long, from a point in the
// upper right corner of the frame, as the view turns them there (at the
// centre's place when that point lies within 0.5 deg of a pole).
struct Compass {
  Pixel at;           // where both start
  Pixel north, east;  // their tips
  Box box;            // both with their letters, with 3 px around
};
Compass layoutCompass(const ChartFrame& frame);

// The approaches whose object is inside the frame, in the upper left corner:
// a heading and one line each ("M 81  2026-12-14 03:12 TT  12.3′  PA 215°"),
// at most 12, the last saying how many more there are when they do not fit.
inline constexpr double kApproachFontPx = 10;
struct ApproachList {
  std::vector<PlacedText> lines;  // empty when no object is inside the frame
  std::vector<std::string> ids;   // the object of each line after the heading ("" for the last of "more")
  Box box;                        // the lines with 4 px around
};
ApproachList layoutApproachList(const std::vector<ChartApproach>& approaches, const ChartFrame& frame);

}  // namespace cometpos::chart

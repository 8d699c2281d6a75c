#pragma once
// The finder chart's framing: where the frame sits on the page, and which
// part of the sky it shows (the projection's centre, scale and field,
// fitted to the track).
#include <optional>
#include <string>
#include <vector>

#include "chart/chart_text.h"
#include "chart/finder_chart.h"
#include "chart/stereographic.h"
#include "chart/svg_page.h"
#include "requests/chart_request.h"

namespace cometpos::chart {

// A point of the page, px: x to the right, y down from the top left corner.
struct Pixel {
  double x, y;
};

// The chart's page: the title lines at the top, the frame, the legend below.
struct ChartPage {
  static constexpr double kMarginPx = 22;       // around everything
  static constexpr double kTitleFirstPx = 18;   // font size of the first title line
  static constexpr double kTitleOtherPx = 12.5; // of the others and of the line of field and magnitudes
  static constexpr double kLabelRoomPx = 18;    // between the frame and what is above and below it
  PageSize size;
  std::vector<std::string> titleLines;  // as shown: at most 6, each cut at 140 characters (see shownText)
  Box frame;                            // px; at least 100 px high
  double legendY;                       // px: the middle of the legend's first line, below the frame
  double legendSecondY;                 // px: the middle of its second line (deep-sky symbols, sources)
};

// The page of a chart of `size` with these title lines (untrusted text).
ChartPage layoutChartPage(const PageSize& size, const std::vector<std::string>& titleLines);

// The sky in the frame: the stereographic projection of chart/stereographic.h
// around `centre`, a plane point (X, Y) drawn at the pixel
// x = cx + xSign scale X, y = cy + ySign scale Y, the signs of the view
// (chart/chart_request.h: normal, north up and east to the left, is
// x = cx - scale X, y = cy - scale Y).
struct ChartFrame {
  Box box;                     // the frame on the page, px
  double cx, cy;               // px: where the centre is drawn, the middle of the box
  double scale;                // px per unit of X (and of Y)
  StereographicCentre centre;  // J2000 place of the centre, radians, RA in [0, 2 pi)
  double fieldDeg;             // the field across the frame's width, degrees, [0.5, 120]
  double fieldHeightDeg;       // across its height, degrees
  ChartView view = ChartView::normal;
  double xSign = -1, ySign = -1;  // viewXSign(view), viewYSign(view)

  // Whether a pixel is inside the box or on its edge.
  bool contains(double x, double y) const { return x >= box.left && x <= box.right && y >= box.top && y <= box.bottom; }
};

// The pixel a plane point (X, Y) is drawn at: the view's formula.
inline Pixel pixelOfPlane(const ChartFrame& frame, PlanePoint p) {
  return Pixel{frame.cx + frame.xSign * frame.scale * p.x, frame.cy + frame.ySign * frame.scale * p.y};
}

// The pixel of a J2000 place (radians, any RA); nothing for the centre's
// antipode and places within about 0.1 deg of it.
// Inline: a chart places some tens of thousands of points.
inline std::optional<Pixel> pixelOf(const ChartFrame& frame, double raRad, double decRad) {
  const auto p = projectStereographic(frame.centre, raRad, decRad);
  if (!p) return std::nullopt;
  return pixelOfPlane(frame, *p);
}

// The plane point (X, Y) drawn at a pixel: the inverse of the view's formula.
inline PlanePoint planePointOf(const ChartFrame& frame, Pixel at) {
  return {(at.x - frame.cx) / (frame.xSign * frame.scale), (at.y - frame.cy) / (frame.ySign * frame.scale)};
}

// The length on the page, px, of a small angle (radians) on the sky at a
// plane point: the projection's local scale, scale (1 + (X^2 + Y^2) / 4)
// per radian (Snyder 1987, eq. 21-4: k = 2 / (1 + cos c)).
inline double pixelsPerRadianAt(const ChartFrame& frame, PlanePoint p) {
  return frame.scale * (1 + (p.x * p.x + p.y * p.y) / 4);
}

// The angle from the centre to the frame's corners, radians: every place
// whose pixel is inside the frame lies within this cap around the centre
// (a radius r px from (cx, cy) is 2 atan(r / (2 scale)) away on the sky).
double frameReachRad(const ChartFrame& frame);

// The frame of a track drawn in `box` (px). The centre is the middle of the
// track's extent on the sky: first the direction nearest to the track's
// farthest point (of the mean and of the track's own points, a few hundred
// tried against a few thousand), then three times the middle of the
// projected extent (points beyond 127 deg left out); a track that no
// direction holds within 60 deg is centred on its middle by length along the
// sky. The field is fieldDeg when given and finite, else fitted to hold
// every point with a margin (the largest |X|, or |Y| times the box's width
// over its height, made 18% larger) and at least kMinFittedFieldDeg; either
// way clamped to [kMinFieldDeg, kMaxFieldDeg] (0.5 to 120 degrees). The
// track's places are J2000 radians (astrometric or topocentric); points whose
// place is not finite are left out; an empty track gives the field around
// RA 0, Dec 0. The view turns the pixels (the centre and field are the same
// in every view). The field is then widened, when it must be, so that the
// frame holds leastExtentDeg (east-west, north-south across its centre:
// an eyepiece's field), up to kMaxFieldDeg.
inline constexpr double kMinFittedFieldDeg = 5.0;
struct SkyExtent {
  double widthDeg = 0;   // east-west, through the centre
  double heightDeg = 0;  // north-south
};
ChartFrame frameForTrack(const std::vector<TrackPoint>& track, const Box& box, std::optional<double> fieldDeg,
                         ChartView view = ChartView::normal, SkyExtent leastExtentDeg = {});

}  // namespace cometpos::chart

#pragma once
// The finder chart's label layout: the track's dated marks, the
// constellation names and the grid's labels, each placed where it stays in
// the frame (the grid's labels beside it) and clear of the others.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "chart/chart_frame.h"
#include "chart/chart_selection.h"
#include "chart/chart_text.h"
#include "chart/finder_chart.h"

namespace cometpos::chart {

// Font sizes, px.
inline constexpr double kMarkFontPx = 11;
inline constexpr double kNameFontPx = 11;
inline constexpr double kNameLetterSpacingPx = 0.5;
inline constexpr double kGridFontPx = 10.5;

// A dated mark of the track and its label: the date and, at the first and
// the last mark, m1 on a second line kMarkFontPx * 1.1 below.
struct TrackMark {
  std::size_t index;          // of the track's point
  Pixel at;                   // the point's pixel, inside the frame
  std::string dateText;       // as shown (see dateText in chart/chart_text.h)
  std::string magnitudeText;  // "m1 7.3", empty when none
  double labelX, labelY;      // px: the first line's anchor and baseline
  const char* anchor;         // "start", "middle" or "end"
  Box box;                    // px: both lines with 1.5 px around
};

// The marks of a track with its pixels (trackPixels of the frame): the
// smallest step through the points (1, 2, 3, 4, 5, 7, 10, 14, 15, 20, ...)
// whose labels do not overlap one another, aligned on the first point in the
// frame; the last point in the frame gets a mark too when it fits. Each label
// beside the track, across its direction (above or to the right when it can
// choose), on the other side when it would leave the frame. Dates drop
// "T00:00" when every label of the track ends so.
std::vector<TrackMark> layoutTrackMarks(const std::vector<TrackPoint>& track,
                                        const std::vector<std::optional<Pixel>>& pixels, const ChartFrame& frame);

// A text placed on the page.
struct PlacedText {
  double x, y;         // px: the anchor and the baseline
  std::string text;    // as shown
  const char* anchor;  // "start", "middle" or "end"
};

// The constellation names whose box (centred on the name's place, letter
// spacing included) stays inside the frame and is free in `space`, in their
// order; each one placed takes its box in `space`.
std::vector<PlacedText> layoutConstellationNames(const std::vector<FrameName>& names, const ChartFrame& frame,
                                                 LabelSpace& space);

// The grid's labels, outside the frame where the lines cross its edges:
// meridians at the bottom and top edges, parallels at the left and right
// ones; a line without such a crossing (near a pole) at the other edges.
// A label overlapping one already placed (3 px across, 1 px up and down to
// spare) is left out.
std::vector<PlacedText> layoutGridLabels(const FrameGrid& grid, const ChartFrame& frame);

// An RA, degrees, as the grid writes it: "3h", "3h30m" (rounded to the
// minute of time, hours modulo 24); the minutes always when `minutes`.
std::string raLabelText(double raDeg, bool minutes);

// A Dec, degrees, as the grid writes it: "+20°", "−5°" (U+2212), "0°", to
// the degree.
std::string decLabelText(double decDeg);

}  // namespace cometpos::chart

#pragma once
// A finder chart: a comet's track drawn on the stars, as an SVG document.
#include <optional>
#include <string>
#include <vector>

namespace cometpos::chart {

struct TrackPoint {
  double raRad;   // J2000 right ascension, radians (astrometric, or topocentric)
  double decRad;  // J2000 declination, radians
  std::string label;         // the date, "YYYY-MM-DDTHH:MM" (any text; shown escaped)
  std::optional<double> m1;  // total magnitude, if known
};

struct ChartOptions {
  // Title lines, the first one larger: the comet's name, the dates, the
  // element file's reference and epoch. Untrusted text: control characters
  // are replaced, everything is escaped, each line is cut at 140 characters
  // and at most 6 lines are shown.
  std::vector<std::string> titleLines;
  // Width of the field across the frame, degrees; fitted to the track when
  // absent. Either way clamped to [10, 120].
  std::optional<double> fieldDeg;
  // Faintest stars drawn, V magnitude (the catalogue goes to 6.5).
  double limitingMag = 6.5;
  // The page, px at 96 px per inch: A4 landscape by default. Clamped to
  // [400, 4000] x [300, 4000].
  double widthPx = 1123;
  double heightPx = 794;
};

// The finder chart of a track, a complete SVG document (UTF-8).
//
// Stereographic projection (see chart/stereographic.h) centred on the middle
// of the track's extent, north up and east to the left; the field is fitted
// to the track with a margin unless options.fieldDeg is given. Drawn: stars
// of the Bright Star Catalogue to options.limitingMag (disc radius by
// magnitude, with a legend), constellation figures and names, an RA/Dec grid
// (J2000) labelled at the frame, the track as a polyline through every point
// (a point whose place is not finite breaks it), dated marks at an interval
// chosen so that their labels do not overlap (m1 written at the first and
// last mark when given), and a title. Everything is clipped to the frame.
//
// Hooks for readers of the document: the root <svg> carries
// data-projection="stereographic", data-ra0-deg, data-dec0-deg (the centre),
// data-cx, data-cy (its pixel) and data-scale (s, px per unit of X);
// <rect class="frame"> is the frame; each star is
// <circle class="star" data-hr="N" cx cy r>, each dated mark
// <circle class="track-mark" data-date="LABEL" cx cy r> at its point.
// An empty track gives a chart of the field around RA 0, Dec 0.
//
// Made in four steps: the framing (chart/chart_frame.h), the selection of
// what enters the frame (chart/chart_selection.h), the label layout
// (chart/chart_labels.h), and the writing of the document.
std::string finderChartSvg(const std::vector<TrackPoint>& track, const ChartOptions& options);

}  // namespace cometpos::chart

#pragma once
// The finder chart's selection: which stars, deep-sky objects, Milky Way
// outlines, constellation figures and names, grid lines and track points
// enter a frame, each with its pixels. Every routine takes the frame and
// returns only what is inside it (or, for lines and areas, near it); the
// catalogues are read by region (skydata/telescopic_catalogue.h), so that
// only the cap around the frame is projected.
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "chart/chart_frame.h"
#include "chart/finder_chart.h"
#include "skydata/region_catalogue.h"
#include "skydata/telescopic_catalogue.h"

namespace cometpos::chart {

// The cap around the frame's centre that holds every place whose pixel is
// inside the frame (frameReachRad, with 1e-6 rad to spare).
sky::SkyCap frameCap(const ChartFrame& frame);

// ---------------------------------------------------------------- stars

// The most stars a chart draws when its limit is left to the field.
inline constexpr std::size_t kStarBudget = 2000;

// A star inside the frame.
struct FrameStar {
  int hip;      // Hipparcos number; 0 for a Tycho-2 star
  double vMag;  // V (XHIP to 0.01, Tycho-2's from BT and VT to 0.001)
  Pixel at;     // its place's pixel (at the selection's epoch), inside the frame
  sky::CatalogueId catalogue = sky::CatalogueId::hipparcos;
  sky::TycNumber tyc{};  // a Tycho-2 star's number
};

// Where a chart's stars come from and the epoch of their places.
struct StarSelection {
  const sky::SkyCatalogues* catalogues = &sky::builtInCatalogues();  // never nullptr
  // Julian epoch (TT) the places are carried to by their proper motions
  // (ERFA eraPmsafe); J2000.0 places as the catalogues give them when absent.
  std::optional<double> epochJulianYears;
};

struct FrameStars {
  double limitingMag;             // V: every star of the table to this inside the frame is drawn
  std::vector<FrameStar> stars;   // faintest first (bright discs on top), then by HIP number
};

// The stars of the selection's catalogues (skydata/region_catalogue.h) to
// the limit whose pixel is inside the frame. A limit is clamped to [-2, 12]; without one
// (or a NaN one) the limit is the faintest, in steps of 0.1 mag up to 12, at
// which the frame holds at most kStarBudget stars: a 0.5 deg field shows
// every star of the table, a 120 deg one about the naked-eye stars.
FrameStars starsInFrame(const ChartFrame& frame, std::optional<double> limitingMag,
                        const StarSelection& selection = {});

// ---------------------------------------------------------------- deep sky

// The most deep-sky objects with a magnitude a chart draws when their limit
// is left to the field.
inline constexpr std::size_t kDsoBudget = 150;

// The widest field on which objects without a magnitude are drawn, degrees.
inline constexpr double kUnrankedDsoFieldDeg = 10.0;

// A deep-sky object whose centre is inside the frame.
struct FrameDso {
  sky::DeepSkyObject object;
  Pixel at;        // its centre's pixel
  double majorPx;  // its size on the page at its place, px (0 when the data gives none)
  double minorPx;
};

struct FrameDsos {
  double limitingMag;  // every object with a magnitude to this, inside the frame, is drawn
  // Those with a magnitude by magnitude, the brightest first, then the
  // others (see dsosInFrame) in the table's order.
  std::vector<FrameDso> objects;
};

// The deep-sky objects (SAC 8.1) whose centre's pixel is inside the frame:
// those with a brightness (sky::hasBrightness) to the limit; and on fields of
// kUnrankedDsoFieldDeg or less also the others (no magnitude, or a dark
// nebula) at least 2% of the field across (fieldDeg * 1.2 arc-minutes). A
// limit is clamped to [-2, kMaxDsoMag]; without one (or a NaN one) it is the
// faintest, in steps of 0.1 mag up to kMaxDsoMag, at which the frame holds
// at most kDsoBudget objects with a brightness.
FrameDsos dsosInFrame(const ChartFrame& frame, std::optional<double> limitingMag,
                      const sky::SkyCatalogues& catalogues = sky::builtInCatalogues());

// ---------------------------------------------------------------- lines and areas

// Pieces of polylines, px, each of at least two points: piece k is
// points[starts[k]] up to points[starts[k + 1]] (the end for the last),
// that one left out.
struct PixelRuns {
  std::vector<Pixel> points;
  std::vector<std::size_t> starts;
};

// The narrowest field on which the Milky Way is drawn, degrees.
inline constexpr double kMilkyWayFieldDeg = 20.0;

// One brightness step of the Milky Way, as closed rings of pixels to be
// filled together by the even-odd rule.
struct MilkyWayLevel {
  int level;        // 1 (faintest, widest) ... 5
  PixelRuns rings;  // each run a closed ring (its last point joins its first)
};

// The Milky Way's outline (skydata's milkyWay()) on fields of
// kMilkyWayFieldDeg and more, else nothing: each level's rings that come
// near the frame, projected, their points beyond 127 deg from the centre
// drawn on the circle of that radius (far outside the frame), and a ring on
// that circle added where the level's area, filled even-odd, would
// otherwise be turned inside out in the frame: a level whose rings, with
// those left out for lying away from the frame, would put a galactic pole
// inside. Levels without a ring near the frame are left out; points less
// than 0.6 px apart near the frame (6 px away from it) are thinned.
std::vector<MilkyWayLevel> milkyWayInFrame(const ChartFrame& frame);

// The constellation figures near the frame: each segment of skydata's
// stick figures that comes within the frame's cap drawn as a great circle in
// steps of at most 1 deg and of 1/60 of the field; only the steps that come
// within 20 px of the frame are kept (the clip path makes the exact cut),
// joined into runs.
PixelRuns constellationFiguresNearFrame(const ChartFrame& frame);

// A constellation whose name's place (skydata's label point, J2000) is
// inside the frame.
struct FrameName {
  std::string_view name;  // the Latin name
  Pixel at;               // px: where the name's middle and baseline go
};

// Those constellations, in the catalogue's order.
std::vector<FrameName> constellationNamesInFrame(const ChartFrame& frame);

// One line of the RA/Dec grid (J2000): the part of a meridian or a parallel
// within the frame's cap (with a tenth to spare), sampled in steps of
// min(0.5 deg, field / 120) of arc; a meridian stops short of the poles
// at 90 - min(decStep, 10) deg. Every point's pixel, nothing where it cannot
// be placed.
struct GridLine {
  bool meridian;
  double valueDeg;  // the meridian's RA or the parallel's Dec, degrees
  std::vector<std::optional<Pixel>> points;
};

struct FrameGrid {
  // Between meridians, degrees: 1, 2, 5, 10, 20, 30 minutes of time, 1, 2,
  // 3, 4 or 6 hours.
  double raStepDeg;
  // Between parallels, degrees: 5', 10', 15', 30', 1, 2, 5, 10, 15, 20 or 30 deg.
  double decStepDeg;
  std::vector<GridLine> lines;  // the meridians by RA from 0 up, then the parallels from the south up
  PixelRuns meridianRuns;       // the meridians' steps that come within 40 px of the frame
  PixelRuns parallelRuns;       // the parallels' steps that come within 40 px of the frame
};

// The grid of the frame: about 7 meridians across its width (more apart
// toward a pole, at least 2 hours apart when a pole is in the frame's cap)
// and 8 parallels across its larger dimension, at round steps.
FrameGrid gridOfFrame(const ChartFrame& frame);

// The pixel of each point of the track (J2000 radians), in its order;
// nothing for a point whose place is not finite or cannot be placed.
std::vector<std::optional<Pixel>> trackPixels(const ChartFrame& frame, const std::vector<TrackPoint>& track);

}  // namespace cometpos::chart

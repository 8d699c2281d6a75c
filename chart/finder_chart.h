#pragma once
// A finder chart: a comet's track drawn on the stars, as an SVG document.
#include <optional>
#include <string>
#include <vector>

#include "requests/chart_request.h"

namespace cometpos::sky {
struct SkyCatalogues;
}

namespace cometpos::chart {

struct TrackPoint {
  double raRad;   // J2000 right ascension, radians (astrometric, or topocentric)
  double decRad;  // J2000 declination, radians
  std::string label;         // the date, "YYYY-MM-DDTHH:MM" (any text; shown escaped)
  std::optional<double> m1;  // total magnitude, if known
};

// A close approach of the comet to a star or a deep-sky object, listed in
// a corner of the chart when the object is inside the frame.
struct ChartApproach {
  std::string object;   // as shown: "M 81", "HIP 12345" (untrusted text: escaped)
  std::string when;     // the instant of closest approach as shown, "2026-12-14 03:12 TT"
  double separationArcmin;
  double positionAngleDeg;  // of the object from the comet, from north through east
  double raRad, decRad;     // the object's J2000 place
};

struct ChartOptions {
  // Title lines, the first one larger: the comet's name, the dates, the
  // element file's reference and epoch. Untrusted text: control characters
  // are replaced, everything is escaped, each line is cut at 140 characters
  // and at most 6 lines are shown.
  std::vector<std::string> titleLines;
  // Width of the field across the frame, degrees; fitted to the track when
  // absent (at least 5 degrees). Either way clamped to [0.5, 120].
  std::optional<double> fieldDeg;
  // Faintest stars drawn, V (the catalogue goes to 12); when absent, by the
  // field (chart/chart_selection.h: starsInFrame).
  std::optional<double> starMag;
  // The catalogues drawn (skydata/region_catalogue.h); the built-in ones
  // (Hipparcos and SAC) when nullptr. With Tycho-2 among them the header
  // and the legend say so.
  const sky::SkyCatalogues* catalogues = nullptr;
  // The Julian epoch (TT) the stars' places are carried to by their proper
  // motions, the track's first date; J2000.0 places when absent.
  std::optional<double> starEpochJulianYears;
  // What the chart's corner says under its list of approaches (one line,
  // escaped): "Hipparcos only: cometpos --update stars adds Tycho-2" when the
  // reduced Tycho-2 file is missing or damaged; nothing when empty.
  std::string starsNote;
  // Faintest deep-sky objects drawn; when absent, by the field (dsosInFrame).
  std::optional<double> dsoMag;
  // An eyepiece's or camera's field drawn at the centre, its sizes clamped to
  // [kMinFovArcmin, kMaxFovArcmin] (left out when one is not finite).
  std::optional<FieldOfView> fov;
  ChartView view = ChartView::normal;
  // The comet's close approaches; those whose object is inside the frame are
  // listed in its upper left corner, in their order (at most 12 lines).
  std::vector<ChartApproach> approaches;
  // The page, px at 96 px per inch: A4 landscape by default. Clamped to
  // [400, 4000] x [300, 4000].
  double widthPx = 1123;
  double heightPx = 794;
};

// The finder chart of a track, a complete SVG document (UTF-8).
//
// Stereographic projection (see chart/stereographic.h) centred on the middle
// of the track's extent, turned as options.view asks (north up and east to
// the left by default); the field is fitted to the track with a margin
// unless options.fieldDeg is given. Drawn: the Milky Way on fields of 20
// degrees and more; an RA/Dec grid (J2000) labelled at the frame (in h m
// and degrees and arc-minutes on narrow fields); constellation figures and
// names; the deep-sky objects of the SAC data with a symbol by type and
// their designations; the Hipparcos stars (disc radius by magnitude, with a
// legend), with their proper names or Bayer or Flamsteed designations
// beside the bright ones and, on fields of 10 degrees or less, the
// magnitudes of those near the track in tenths without the point ("84" for
// 8.4); the track as a polyline through every point (a point whose place
// is not finite breaks it), dated marks at an interval chosen so that their
// labels do not overlap (m1 written at the first and last mark when given);
// the field of view; a scale bar, north and east arrows, the list of
// approaches; the title and the legend. Everything on the sky is clipped to
// the frame.
//
// Hooks for readers of the document: the root <svg> carries
// data-projection="stereographic", data-ra0-deg, data-dec0-deg (the centre),
// data-cx, data-cy (its pixel), data-scale (s, px per unit of X), data-view
// ("normal", "mirrored" or "inverted", with the pixel formulas of
// chart/chart_request.h), data-star-mag and data-dso-mag (the limits drawn
// to); <rect class="frame"> is the frame; each star is
// <circle class="star" data-hip="N" cx cy r> (a Tycho-2 star
// <circle class="star" data-tyc="T1-T2-T3" cx cy r>); each deep-sky object an
// element of class "dso" with data-id (its designation exactly as the data
// writes it), data-type (the data's type code), data-cx and data-cy (its
// centre's pixel); the field of view <circle class="fov" cx cy r> or
// <rect class="fov" x y width height>; each dated mark
// <circle class="track-mark" data-date="LABEL" cx cy r> at its point.
// An empty track gives a chart of the field around RA 0, Dec 0.
//
// Made in four steps: the framing (chart/chart_frame.h), the selection of
// what enters the frame (chart/chart_selection.h), the label layout
// (chart/chart_labels.h), and the writing of the document.
std::string finderChartSvg(const std::vector<TrackPoint>& track, const ChartOptions& options);

}  // namespace cometpos::chart

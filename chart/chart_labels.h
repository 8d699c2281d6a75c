#pragma once
// The finder chart's label layout: the track's dated marks, the stars'
// names and magnitudes, the deep-sky objects' designations, the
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
#include "skydata/telescopic_catalogue.h"

namespace cometpos::chart {

// Font sizes, px.
inline constexpr double kMarkFontPx = 11;
inline constexpr double kNameFontPx = 11;
inline constexpr double kNameLetterSpacingPx = 0.5;
inline constexpr double kGridFontPx = 10.5;
inline constexpr double kStarNameFontPx = 10;
inline constexpr double kStarMagnitudeFontPx = 8.5;
inline constexpr double kDsoFontPx = 9.5;

// A line from a mark or a star to its label when the label had to go
// farther out than beside it (farPlace), px: from just outside the mark to
// the nearest edge of the label's box.
struct Leader {
  Pixel from, to;
};

// A dated mark of the track and its label: the date and, at the first and
// the last mark, m1 on a second line kMarkFontPx * 1.1 below.
struct TrackMark {
  std::size_t index;          // of the track's point
  Pixel at;                   // the point's pixel, inside the frame
  std::string dateText;       // as shown (see dateText in chart/chart_text.h)
  std::string magnitudeText;  // "m1 7.3", empty when none
  double labelX, labelY;      // px: the first line's anchor and baseline
  const char* anchor;         // "start", "middle" or "end"
  Box box;                    // px: both lines with 1.5 px around (their halo)
  bool labelled = true;       // false: the label is left out (settleMarkLabels), the mark stays
  std::optional<Leader> leader;  // when the label stands apart from its point
};

// How far a label that must stay may go from its anchor, px (the gap
// between the anchor and the label's box): the first and last dates and the
// names of the brightest stars; the other dates, and those after a date
// left out.
inline constexpr double kFarReachPx = 400;
inline constexpr double kNearReachPx = 30;
inline constexpr double kSecondReachPx = 80;

// The shift (dx, dy) that moves a label's box `box` (its halo included) to
// the nearest place, on a grid of 2 px, whose gap to `anchor` is at least
// clearPx and at most reachPx (kFarReachPx at most), inside `edges`, free
// in `space`, and clear of every box of `avoid` (the track's points), its
// leader 8 px off them beyond its first 20 px; the shortest gap first, then
// clockwise from above. Nothing when no such place is free.
std::optional<Pixel> farPlace(const Box& box, Pixel anchor, double clearPx, double reachPx, const Box& edges,
                              const LabelSpace& space, const LabelSpace& avoid);

// The leader from a mark of radius `radius` at `anchor` to a label's box
// (halo included): from a pixel outside the mark to the box's nearest point.
Leader leaderTo(const Box& box, Pixel anchor, double radius);

// Takes the leader's line in `space` (a box of 2 px every 2 px), so that no
// later label covers it.
void takeLeader(LabelSpace& space, const Leader& leader);

// Places a mark's label (both lines) kMarkFontPx * 0.64 from its point in the
// direction (ox, oy), a unit vector of the page; true when its box stays in
// the frame's edges.
bool placeMarkLabel(TrackMark& mark, double ox, double oy, const Box& edges);

// The marks' labels made clear of what `space` holds (bright stars' discs
// and names, the corners' overlays) and of one another, in the track's
// order. A label is clear where it was laid out, else at the first free of
// eight places around its point (above, right, below, left, then the
// diagonals) at one, two and three times the distance, else at the nearest
// free place farther out (farPlace, clear of the track's points in `track`)
// with a leader to its point: within kNearReachPx, kSecondReachPx for the
// mark after one left out, kFarReachPx for the first and the last mark.
// Those two are always labelled (where they cover the fewest when nothing
// is free); another is left out (labelled false) when it finds no place.
// Each label kept takes its box and its leader. The count left out.
std::size_t settleMarkLabels(std::vector<TrackMark>& marks, const ChartFrame& frame, LabelSpace& space,
                             const LabelSpace& track);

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

// A label of one entry of a list (a star, an object): its index there.
struct EntryLabel {
  std::size_t index;
  PlacedText text;
  std::optional<Leader> leader;  // when the label stands apart from its entry
};

// Stars brighter than this are always named, first of every label.
inline constexpr double kAlwaysNamedMag = 2.5;

// Which star names a call lays out.
enum class StarNameRank {
  brightest,  // the named stars brighter than kAlwaysNamedMag: each placed, farther out if it must be
  others,     // the rest, at most 40, each where it is free
};

// What a label beside a star says: its proper name when it has one and is
// of V 3.5 or brighter, else its Bayer letter, else its Flamsteed number,
// the letter or number followed by the constellation's abbreviation when
// withConstellation ("α CMa", "61 Cyg"); empty for a star without any.
std::string starLabelText(const sky::StarName& name, double vMag, bool withConstellation);

// The names of the stars that have one (starLabelText; the constellation
// written on fields of 20 degrees and less), the brightest first: those
// brighter than kAlwaysNamedMag (rank brightest), or the others at least
// 2.5 mag brighter than the limit, at most 40 (rank others); each beside its
// disc at the first of eight places (right, left, above, below, then the
// diagonals) where its box with the halo stays in the frame and is free in
// `space`, which it then takes. `leftOut` counts those without a place. A
// name of rank brightest without one goes to the nearest free place farther
// out (farPlace, clear of `track`) with a leader, else where it covers the
// fewest.
std::vector<EntryLabel> layoutStarNames(const FrameStars& stars, const ChartFrame& frame, LabelSpace& space,
                                        StarNameRank rank, std::size_t& leftOut, const LabelSpace& track);

// The magnitudes of stars near the track as variable-star charts write
// them: V in tenths without the point ("84" for 8.4, "−5" for −0.5), on
// fields of 10 degrees or less, for the stars within 120 px of the track's
// line in the frame, the nearest first, at most 60: each beside its disc at
// the first of the eight places where it stays in the frame and is free;
// `leftOut` counts those without a place.
std::vector<EntryLabel> layoutStarMagnitudes(const FrameStars& stars,
                                             const std::vector<std::optional<Pixel>>& trackPixels,
                                             const ChartFrame& frame, LabelSpace& space, std::size_t& leftOut);
inline constexpr double kMagnitudeLabelFieldDeg = 10.0;

// A star's magnitude label: V in tenths, rounded, without the point ("84"
// for 8.4, "−5" for −0.5, U+2212 for the sign).
std::string starMagnitudeText(double vMag);

// A deep-sky object's designation as the label writes it: the data's,
// "M 31" shortened to "M31" as charts write Messier's numbers.
std::string dsoLabelText(std::string_view designation);

// The designations of the objects, at most 80, Messier's first, then those
// of the NGC and IC, then the others, each in the objects' order (the
// brightest first): each beside its symbol at the first of the eight places
// where it stays in the frame and is free; `leftOut` counts those without.
std::vector<EntryLabel> layoutDsoLabels(const FrameDsos& objects, const ChartFrame& frame, LabelSpace& space,
                                        std::size_t& leftOut);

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
// the degree; with `arcminutes` rounded to the arc-minute, "+20°30′",
// "−0°05′" ("+20°" for a whole degree).
std::string decLabelText(double decDeg, bool arcminutes = false);

}  // namespace cometpos::chart

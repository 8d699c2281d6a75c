#include "chart/chart_labels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <span>

#include "chart/chart_symbols.h"
#include "chart/svg_writer.h"

namespace cometpos::chart {

bool placeMarkLabel(TrackMark& mark, double ox, double oy, const Box& edges) {
  const double fontSize = kMarkFontPx;
  const double gap = 7.0;
  mark.labelX = mark.at.x + ox * gap;
  mark.labelY = mark.at.y + oy * gap + 0.35 * fontSize;
  mark.anchor = ox > 0.35 ? "start" : ox < -0.35 ? "end" : "middle";
  // Above or beside the point, a second line goes where the first would be.
  if (!mark.magnitudeText.empty() && oy <= 0.35) mark.labelY -= fontSize * 1.1;
  Box box = labelTextBox(mark.labelX, mark.labelY, mark.dateText, fontSize, mark.anchor);
  if (!mark.magnitudeText.empty()) {
    const Box second =
        labelTextBox(mark.labelX, mark.labelY + fontSize * 1.1, mark.magnitudeText, fontSize, mark.anchor);
    box = {std::min(box.left, second.left), box.top, std::max(box.right, second.right), second.bottom};
  }
  mark.box = {box.left - 1.5, box.top - 1.5, box.right + 1.5, box.bottom + 1.5};
  return mark.box.left >= edges.left && mark.box.right <= edges.right && mark.box.top >= edges.top &&
         mark.box.bottom <= edges.bottom;
}

std::optional<Pixel> farPlace(const Box& box, Pixel anchor, double clearPx, double reachPx, const Box& edges,
                              const LabelSpace& space, const LabelSpace& avoid) {
  constexpr double kStep = 2;
  const auto moved = [&box](Pixel shift) {
    return Box{box.left + shift.x, box.top + shift.y, box.right + shift.x, box.bottom + shift.y};
  };
  reachPx = std::clamp(reachPx, 0.0, kFarReachPx);
  // The shifts on a grid of kStep that keep the box in the edges and within
  // the reach of the anchor, by the ring of kStep their gap falls in.
  const double width = box.right - box.left, height = box.bottom - box.top;
  const int iFirst = static_cast<int>(std::ceil((std::max(edges.left, anchor.x - reachPx - width) - box.left) / kStep));
  const int iLast = static_cast<int>(std::floor((std::min(edges.right, anchor.x + reachPx + width) - box.right) / kStep));
  const int jFirst = static_cast<int>(std::ceil((std::max(edges.top, anchor.y - reachPx - height) - box.top) / kStep));
  const int jLast =
      static_cast<int>(std::floor((std::min(edges.bottom, anchor.y + reachPx + height) - box.bottom) / kStep));
  std::vector<std::vector<Pixel>> byRing(static_cast<std::size_t>(reachPx / kStep) + 1);
  for (int j = jFirst; j <= jLast; ++j) {
    for (int i = iFirst; i <= iLast; ++i) {
      const Pixel shift{i * kStep, j * kStep};
      const Box b = moved(shift);
      const double gx = std::max({b.left - anchor.x, 0.0, anchor.x - b.right});
      const double gy = std::max({b.top - anchor.y, 0.0, anchor.y - b.bottom});
      const double gap = std::hypot(gx, gy);
      if (gap < clearPx || gap > reachPx) continue;
      byRing[static_cast<std::size_t>(gap / kStep)].push_back(shift);
    }
  }
  // Ring by ring, each clockwise from above (the page's y grows downwards).
  const auto turn = [&](Pixel shift) {
    const Box b = moved(shift);
    const double t = std::atan2((b.left + b.right) / 2 - anchor.x, anchor.y - (b.top + b.bottom) / 2);
    return t < 0 ? t + 2 * std::numbers::pi : t;
  };
  // The leader to the box keeps 8 px off `avoid` too beyond its first 20 px
  // (so it leaves the track at 30 degrees or more).
  const auto leaderClear = [&](const Box& b) {
    const Leader leader = leaderTo(b, anchor, 0);
    const double dx = leader.to.x - anchor.x, dy = leader.to.y - anchor.y, length = std::hypot(dx, dy);
    for (double along = 20; along < length; along += kStep) {
      const double x = anchor.x + dx / length * along, y = anchor.y + dy / length * along;
      if (!avoid.isFree({x - 8, y - 8, x + 8, y + 8})) return false;
    }
    return true;
  };
  for (std::vector<Pixel>& ring : byRing) {
    std::sort(ring.begin(), ring.end(), [&](Pixel a, Pixel b) { return turn(a) < turn(b); });
    for (const Pixel shift : ring) {
      const Box b = moved(shift);
      if (space.isFree(b) && avoid.isFree(b) && leaderClear(b)) return shift;
    }
  }
  return std::nullopt;
}

Leader leaderTo(const Box& box, Pixel anchor, double radius) {
  const Pixel to{std::clamp(anchor.x, box.left, box.right), std::clamp(anchor.y, box.top, box.bottom)};
  const double dx = to.x - anchor.x, dy = to.y - anchor.y, length = std::hypot(dx, dy);
  if (length <= radius) return {to, to};
  return {{anchor.x + dx / length * radius, anchor.y + dy / length * radius}, to};
}

void takeLeader(LabelSpace& space, const Leader& leader) {
  const double length = std::hypot(leader.to.x - leader.from.x, leader.to.y - leader.from.y);
  const int steps = static_cast<int>(std::ceil(length / 2));
  for (int k = 0; k <= steps; ++k) {
    const double t = steps > 0 ? static_cast<double>(k) / steps : 0;
    const double x = leader.from.x + (leader.to.x - leader.from.x) * t, y = leader.from.y + (leader.to.y - leader.from.y) * t;
    space.take({x - 1, y - 1, x + 1, y + 1});
  }
}

namespace {

// A label placed by farPlace gets a leader when its gap to its anchor is
// wider than this, px.
constexpr double kLeaderGapPx = 10;
// The radius of a mark's dot, px.
constexpr double kMarkRadiusPx = 3.2;
// The eight places around a mark's point, as directions of the page: above,
// right, below, left, then the diagonals.
constexpr std::pair<double, double> kAround[] = {{0, -1},     {1, 0},      {0, 1},       {-1, 0},
                                                 {0.7, -0.7}, {0.7, 0.7},  {-0.7, -0.7}, {-0.7, 0.7}};

// Moves a label's box and its anchor (x, y) by farPlace's shift and takes
// the box in `space`; the leader from a mark of `radius` at `at` when the
// label stands apart, taken too.
std::optional<Leader> moveApart(Box& box, double& x, double& y, Pixel shift, Pixel at, double radius,
                                LabelSpace& space) {
  x += shift.x, y += shift.y;
  box = {box.left + shift.x, box.top + shift.y, box.right + shift.x, box.bottom + shift.y};
  space.take(box);
  const Leader leader = leaderTo(box, at, radius);
  if (std::hypot(leader.to.x - at.x, leader.to.y - at.y) <= kLeaderGapPx) return std::nullopt;
  takeLeader(space, leader);
  return leader;
}

// Places a mark's label clear of `space` and takes its box (and its
// leader): where it was laid out, else at the first free of the eight
// places around its point at one, two and three times the distance, else
// at the nearest free place within `reachPx` farther out (farPlace) with a
// leader. False, and the mark as it was, when none is free.
bool placeMarkClear(TrackMark& mark, double reachPx, const ChartFrame& frame, LabelSpace& space,
                    const LabelSpace& track) {
  const TrackMark asLaidOut = mark;
  if (space.tryTake(mark.box)) return true;
  for (const double reach : {1.0, 2.0, 3.0}) {
    for (const auto& [ox, oy] : kAround) {
      if (placeMarkLabel(mark, reach * ox, reach * oy, frame.box) && space.tryTake(mark.box)) return true;
    }
  }
  mark = asLaidOut;
  const auto shift = farPlace(mark.box, mark.at, kMarkRadiusPx + 2, reachPx, frame.box, space, track);
  if (!shift) return false;
  mark.leader = moveApart(mark.box, mark.labelX, mark.labelY, *shift, mark.at, kMarkRadiusPx + 1, space);
  return true;
}

// Places the first or the last mark's label, which stays: clear of `space`
// when it can be (farther out up to kFarReachPx), else where it covers the
// fewest of what is there.
void placeMarkStaying(TrackMark& mark, const ChartFrame& frame, LabelSpace& space, const LabelSpace& track) {
  const TrackMark asLaidOut = mark;
  if (placeMarkClear(mark, kFarReachPx, frame, space, track)) return;
  TrackMark best = asLaidOut;
  std::size_t fewest = space.overlapCount(best.box);
  for (const double reach : {1.0, 2.0, 3.0}) {
    for (const auto& [ox, oy] : kAround) {
      TrackMark candidate = asLaidOut;
      if (!placeMarkLabel(candidate, reach * ox, reach * oy, frame.box)) continue;
      const std::size_t covered = space.overlapCount(candidate.box);
      if (covered < fewest) best = candidate, fewest = covered;
    }
  }
  mark = best;
  space.take(mark.box);
}

}  // namespace

std::size_t settleMarkLabels(std::vector<TrackMark>& marks, const ChartFrame& frame, LabelSpace& space,
                             const LabelSpace& track) {
  std::size_t dropped = 0;
  bool previousDropped = false;
  for (std::size_t k = 0; k < marks.size(); ++k) {
    TrackMark& mark = marks[k];
    if (k == 0 || k + 1 == marks.size()) {
      placeMarkStaying(mark, frame, space, track);
      previousDropped = false;
      continue;
    }
    // One of two marks side by side keeps its label if it can, farther out.
    if (placeMarkClear(mark, previousDropped ? kSecondReachPx : kNearReachPx, frame, space, track)) {
      previousDropped = false;
      continue;
    }
    mark.labelled = false;
    ++dropped;
    previousDropped = true;
  }
  return dropped;
}

std::vector<TrackMark> layoutTrackMarks(const std::vector<TrackPoint>& track,
                                        const std::vector<std::optional<Pixel>>& pixels, const ChartFrame& frame) {
  const Box& edges = frame.box;
  std::vector<std::size_t> inside;
  for (std::size_t i = 0; i < track.size(); ++i) {
    if (pixels[i] && frame.contains(pixels[i]->x, pixels[i]->y)) inside.push_back(i);
  }
  if (inside.empty()) return {};
  const bool allMidnight =
      std::all_of(track.begin(), track.end(), [](const TrackPoint& p) { return isMidnightLabel(p.label); });
  const auto makeMark = [&](std::size_t i, bool withMagnitude) {
    TrackMark mark;
    mark.index = i;
    mark.at = *pixels[i];
    mark.dateText = dateText(track[i].label, allMidnight);
    if (withMagnitude && track[i].m1 && std::isfinite(*track[i].m1)) {
      mark.magnitudeText = "m1 " + fixedText(*track[i].m1, 1);
    }
    // Beside the track, across its direction.
    const std::size_t before = i > 0 && pixels[i - 1] ? i - 1 : i;
    const std::size_t after = i + 1 < track.size() && pixels[i + 1] ? i + 1 : i;
    double dx = pixels[after]->x - pixels[before]->x, dy = pixels[after]->y - pixels[before]->y;
    const double length = std::hypot(dx, dy);
    if (length < 1e-9) {
      dx = 1, dy = 0;
    } else {
      dx /= length, dy /= length;
    }
    double nx = dy, ny = -dx;  // perpendicular
    if (ny > 0.2 || (std::fabs(ny) <= 0.2 && nx < 0)) nx = -nx, ny = -ny;  // prefer above/right
    const auto place = [&](double ox, double oy) { return placeMarkLabel(mark, ox, oy, edges); };
    // The other side of the track when the label would run out of the frame.
    if (!place(nx, ny)) {
      const TrackMark first = mark;
      if (!place(-nx, -ny)) mark = first;
    }
    return mark;
  };
  const auto build = [&](std::size_t step) {
    std::vector<std::size_t> chosen;
    const std::size_t origin = inside.front();
    for (std::size_t i : inside) {
      if ((i - origin) % step == 0) chosen.push_back(i);
    }
    if (chosen.back() != inside.back()) {
      chosen.push_back(inside.back());
    }
    std::vector<TrackMark> marks;
    for (std::size_t k = 0; k < chosen.size(); ++k) {
      marks.push_back(makeMark(chosen[k], k == 0 || k + 1 == chosen.size()));
    }
    return marks;
  };
  const auto fits = [](const std::vector<TrackMark>& marks) {
    for (std::size_t a = 0; a < marks.size(); ++a) {
      for (std::size_t b = a + 1; b < marks.size(); ++b) {
        if (overlaps(marks[a].box, marks[b].box)) return false;
      }
    }
    return true;
  };
  static constexpr std::array<std::size_t, 18> kSteps{1,  2,  3,  4,   5,   7,   10,  14,  15,
                                                     20, 30, 50, 60, 100, 200, 500, 1000, 10000};
  for (std::size_t step : kSteps) {
    // More labels than a page can hold apart: no need to try them.
    if ((inside.size() - 1) / step > 1500) continue;
    std::vector<TrackMark> marks = build(step);
    if (fits(marks)) return marks;
    // The last mark may crowd the regular one before it: drop that one.
    if (marks.size() > 2 && (marks.back().index - inside.front()) % step != 0) {
      marks.erase(marks.end() - 2);
      if (fits(marks)) return marks;
    }
  }
  // Every point on top of the others: the first and, if apart, the last.
  std::vector<TrackMark> marks{makeMark(inside.front(), true)};
  if (inside.size() > 1) {
    TrackMark last = makeMark(inside.back(), true);
    if (!overlaps(marks.front().box, last.box)) marks.push_back(last);
  }
  return marks;
}

std::vector<PlacedText> layoutConstellationNames(const std::vector<FrameName>& names, const ChartFrame& frame,
                                                 LabelSpace& space) {
  const Box& edges = frame.box;
  std::vector<PlacedText> placed;
  for (const FrameName& n : names) {
    std::string name = displayText(n.name);
    Box box = labelTextBox(n.at.x, n.at.y, name, kNameFontPx, "middle");
    box.right += kNameLetterSpacingPx * static_cast<double>(name.size());
    if (box.left < edges.left || box.right > edges.right || box.top < edges.top || box.bottom > edges.bottom ||
        !space.tryTake(box)) {
      continue;
    }
    placed.push_back({n.at.x, n.at.y, std::move(name), "middle"});
  }
  return placed;
}

std::vector<PlacedText> layoutGridLabels(const FrameGrid& grid, const ChartFrame& frame) {
  const Box& f = frame.box;
  const double font = kGridFontPx;
  // A space of its own: these labels lie outside the frame and only need to keep clear of one
  // another.
  LabelSpace space;
  // An hour of RA is 15 degrees, so a step that is no multiple of 15 needs minutes: 7.5 degrees is
  // 30 minutes.
  const bool raMinutes = std::fmod(grid.raStepDeg, 15.0) != 0;
  const bool decMinutes = grid.decStepDeg < 1;
  struct Edge {
    bool vertical;
    double at;
    double dx, dy;  // where the label goes, outward
    const char* anchor;
  };
  const Edge horizontalEdges[] = {{false, f.bottom, 0, font + 3, "middle"}, {false, f.top, 0, -5, "middle"}};
  const Edge verticalEdges[] = {{true, f.left, -4, 0.35 * font, "end"}, {true, f.right, 4, 0.35 * font, "start"}};
  std::vector<PlacedText> placed;
  // Follows the line's segments and puts a label at each crossing with the given edges, so one
  // line can be labelled at both. The result is false when no label was placed, whether for want
  // of a crossing or of room.
  const auto labelLine = [&](const GridLine& line, std::span<const Edge> edges) {
    const std::string text = line.meridian ? raLabelText(line.valueDeg, raMinutes) : decLabelText(line.valueDeg, decMinutes);
    bool labelled = false;
    for (std::size_t i = 1; i < line.points.size(); ++i) {
      const auto& a = line.points[i - 1];
      const auto& b = line.points[i];
      if (!a || !b) continue;
      for (const Edge& e : edges) {
        const double va = e.vertical ? a->x : a->y, vb = e.vertical ? b->x : b->y;
        // A positive product means both ends lie on the same side of the edge. Ends level with
        // each other are skipped as well, since the division below would be by zero.
        if ((va - e.at) * (vb - e.at) > 0 || va == vb) continue;
        // The share of the segment before the crossing: from 690 to 710 with the edge at 700, t is
        // 0.5.
        const double t = (e.at - va) / (vb - va);
        const double x = a->x + (b->x - a->x) * t, y = a->y + (b->y - a->y) * t;
        // The test above treats the edge as an endless line; this keeps only crossings on the
        // frame's own side.
        if (e.vertical ? (y < f.top || y > f.bottom) : (x < f.left || x > f.right)) continue;
        const double lx = x + e.dx, ly = y + e.dy;
        Box box = textBox(lx, ly, text, font, e.anchor);
        box = {box.left - 3, box.top - 1, box.right + 3, box.bottom + 1};
        if (!space.tryTake(box)) continue;
        placed.push_back({lx, ly, text, e.anchor});
        labelled = true;
      }
    }
    return labelled;
  };
  for (const GridLine& line : grid.lines) {
    // The second call runs only when the usual edges gave no label at all.
    if (!labelLine(line, line.meridian ? std::span<const Edge>(horizontalEdges) : std::span<const Edge>(verticalEdges))) {
      labelLine(line, line.meridian ? std::span<const Edge>(verticalEdges) : std::span<const Edge>(horizontalEdges));
    }
  }
  return placed;
}

namespace {

// A label beside a mark of half sizes rx, ry (a disc, a symbol) at
// (x, y): the first of the places given that stays in the frame and whose
// box with its halo is free in `space` (which it then takes), or nothing;
// with `force`, when none is free, the place in the frame covering the fewest.
enum class Side { right, left, above, below, aboveRight, belowRight, aboveLeft, belowLeft };
constexpr std::initializer_list<Side> kEightSides = {Side::right,      Side::left,       Side::above,
                                                     Side::below,      Side::aboveRight, Side::belowRight,
                                                     Side::aboveLeft,  Side::belowLeft};

// The label's place on one side of the mark and its box with the halo.
std::pair<PlacedText, Box> besideMark(double x, double y, double rx, double ry, std::string text, double font,
                                      Side side) {
  // Clear of the mark's own box (its size and a pixel) with the halo.
  const double gap = 2 + kLabelHaloPx;
  double lx = x, ly = y + 0.35 * font;
  const char* anchor = "start";
  const double diagonalX = rx * 0.7 + gap, aboveY = y - ry * 0.7 - 0.1 * font, belowY = y + ry * 0.7 + 0.8 * font;
  switch (side) {
    case Side::right: lx = x + rx + gap; break;
    case Side::left: lx = x - rx - gap, anchor = "end"; break;
    case Side::above: ly = y - ry - 1 - 0.25 * font, anchor = "middle"; break;
    case Side::below: ly = y + ry + 1 + 0.8 * font, anchor = "middle"; break;
    case Side::aboveRight: lx = x + diagonalX, ly = aboveY; break;
    case Side::belowRight: lx = x + diagonalX, ly = belowY; break;
    case Side::aboveLeft: lx = x - diagonalX, ly = aboveY, anchor = "end"; break;
    case Side::belowLeft: lx = x - diagonalX, ly = belowY, anchor = "end"; break;
  }
  const Box box = withHalo(labelTextBox(lx, ly, text, font, anchor));
  return {PlacedText{lx, ly, std::move(text), anchor}, box};
}

std::optional<PlacedText> placeBeside(double x, double y, double rx, double ry, std::string text, double font,
                                      std::initializer_list<Side> sides, const ChartFrame& frame,
                                      LabelSpace& space, bool force = false) {
  const Box& f = frame.box;
  std::optional<std::pair<PlacedText, Box>> first;  // with `force`: the place covering the fewest
  std::size_t fewestCovered = 0;
  for (const Side side : sides) {
    auto [placed, box] = besideMark(x, y, rx, ry, text, font, side);
    if (box.left < f.left || box.right > f.right || box.top < f.top || box.bottom > f.bottom) continue;
    if (force) {
      const std::size_t covered = space.overlapCount(box);
      if (!first || covered < fewestCovered) first = {placed, box}, fewestCovered = covered;
    }
    if (!space.tryTake(box)) continue;
    return std::move(placed);
  }
  if (force && first) {
    space.take(first->second);
    return first->first;
  }
  return std::nullopt;
}

// The distance from p to the segment ab, px.
double distanceToSegment(Pixel p, Pixel a, Pixel b) {
  const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
  // t is the foot of the perpendicular as a share of ab, held to 0 to 1 so that beyond an end the
  // distance is to that end. When a and b coincide, t is 0 and the distance is to a.
  const double t = length2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// The track's steps near the frame, found by the cells of `cell` px they
// touch: for the distance of a star from the track.
class TrackNearness {
 public:
  // Files each step under all the cells its bounding box covers. That can include cells the line
  // itself misses, which costs time but not accuracy, since distance measures the step itself.
  TrackNearness(const std::vector<std::optional<Pixel>>& pixels, const ChartFrame& frame, double cell)
      : cell_(cell) {
    const Box& box = frame.box;
    // The frame widened by one cell on each side, so that steps just outside still count for stars
    // near the edge.
    const Box area{box.left - cell, box.top - cell, box.right + cell, box.bottom + cell};
    columns_ = static_cast<long>(std::ceil((area.right - area.left) / cell)) + 1;
    rows_ = static_cast<long>(std::ceil((area.bottom - area.top) / cell)) + 1;
    cells_.resize(static_cast<std::size_t>(columns_ * rows_));
    origin_ = {area.left, area.top};
    for (std::size_t i = 1; i < pixels.size(); ++i) {
      if (!pixels[i - 1] || !pixels[i]) continue;
      const Pixel a = *pixels[i - 1], b = *pixels[i];
      const Box step{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
      if (!(step.right >= area.left && step.left <= area.right && step.bottom >= area.top && step.top <= area.bottom)) {
        continue;
      }
      // A step longer than the frame is left out (it is no part of a drawn track).
      if (step.right - step.left > 4 * (area.right - area.left) || step.bottom - step.top > 4 * (area.bottom - area.top)) {
        continue;
      }
      const std::size_t index = steps_.size();
      steps_.push_back({a, b});
      // column and row clamp to the grid, so a step that sticks out is filed in the border cells.
      // They read origin_, columns_ and rows_, which must be set before this point.
      const long x0 = column(step.left), x1 = column(step.right), y0 = row(step.top), y1 = row(step.bottom);
      for (long y = y0; y <= y1; ++y) {
        for (long x = x0; x <= x1; ++x) cells_[static_cast<std::size_t>(y * columns_ + x)].push_back(index);
      }
    }
  }

  // The distance of p (inside the frame) from the nearest step, up to the
  // cell's size (farther: infinity).
  double distance(Pixel p) const {
    // A step within one cell's size of p must touch p's cell or one of its eight neighbours, so
    // searching those is enough. A step filed in several of them is measured more than once,
    // without effect on the minimum.
    double best = std::numeric_limits<double>::infinity();
    const long cx = column(p.x), cy = row(p.y);
    for (long y = std::max(cy - 1, 0L); y <= std::min(cy + 1, rows_ - 1); ++y) {
      for (long x = std::max(cx - 1, 0L); x <= std::min(cx + 1, columns_ - 1); ++x) {
        for (const std::size_t i : cells_[static_cast<std::size_t>(y * columns_ + x)]) {
          best = std::min(best, distanceToSegment(p, steps_[i].first, steps_[i].second));
        }
      }
    }
    // Beyond the cell's size a nearer step might lie in a cell that was not searched, so such a
    // value is not given out.
    return best <= cell_ ? best : std::numeric_limits<double>::infinity();
  }

 private:
  long column(double x) const { return std::clamp(static_cast<long>(std::floor((x - origin_.x) / cell_)), 0L, columns_ - 1); }
  long row(double y) const { return std::clamp(static_cast<long>(std::floor((y - origin_.y) / cell_)), 0L, rows_ - 1); }
  // Both the side of a cell, px, and the farthest distance that can be answered.
  double cell_;
  Pixel origin_{};
  long columns_ = 0, rows_ = 0;
  std::vector<std::pair<Pixel, Pixel>> steps_;
  // Indices into steps_, row by row: cell (x, y) is at y * columns_ + x.
  std::vector<std::vector<std::size_t>> cells_;
};

}  // namespace

std::string starLabelText(const sky::StarName& name, double vMag, bool withConstellation) {
  // A star fainter than V 3.5 goes by its letter or number even when it has a proper name.
  if (!name.properName.empty() && vMag <= 3.5) return displayText(name.properName);
  std::string text = displayText(!name.bayer.empty() ? name.bayer : name.flamsteed);
  // Returns before the constellation is added, so that an abbreviation never stands alone as a
  // label.
  if (text.empty()) return text;
  if (withConstellation && !name.constellation.empty()) {
    text += ' ';
    text += displayText(name.constellation);
  }
  return text;
}

std::vector<EntryLabel> layoutStarNames(const FrameStars& stars, const ChartFrame& frame, LabelSpace& space,
                                        StarNameRank rank, std::size_t& leftOut, const LabelSpace& track) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < stars.stars.size(); ++i) {
    const double v = stars.stars[i].vMag;
    const bool bright = v < kAlwaysNamedMag;
    if (rank == StarNameRank::brightest ? bright : !bright && v <= stars.limitingMag - 2.5) order.push_back(i);
  }
  // The list is faintest first: the brightest first here.
  std::reverse(order.begin(), order.end());
  const bool withConstellation = frame.fieldDeg <= 20;
  std::vector<EntryLabel> placed;
  for (const std::size_t i : order) {
    const FrameStar& star = stars.stars[i];
    const sky::StarName* name = star.hip != 0 ? sky::starName(star.hip) : nullptr;
    if (!name) continue;
    std::string text = starLabelText(*name, star.vMag, withConstellation);
    if (text.empty()) continue;
    if (rank == StarNameRank::others && placed.size() == 40) break;
    const double r = starDiscRadius(star.vMag, stars.limitingMag);
    if (auto label = placeBeside(star.at.x, star.at.y, r, r, text, kStarNameFontPx, kEightSides, frame, space)) {
      placed.push_back({i, std::move(*label), std::nullopt});
      continue;
    }
    if (rank != StarNameRank::brightest) {
      ++leftOut;
      continue;
    }
    // A bright star's name stays: farther out with a leader, else over what is in the way.
    auto [right, box] = besideMark(star.at.x, star.at.y, r, r, text, kStarNameFontPx, Side::right);
    if (const auto shift = farPlace(box, star.at, r + 3, kFarReachPx, frame.box, space, track)) {
      const std::optional<Leader> leader = moveApart(box, right.x, right.y, *shift, star.at, r + 1.5, space);
      placed.push_back({i, std::move(right), leader});
    } else if (auto forced = placeBeside(star.at.x, star.at.y, r, r, std::move(text), kStarNameFontPx, kEightSides,
                                         frame, space, true)) {
      placed.push_back({i, std::move(*forced), std::nullopt});
    } else {
      ++leftOut;
    }
  }
  return placed;
}

std::vector<EntryLabel> layoutStarMagnitudes(const FrameStars& stars,
                                             const std::vector<std::optional<Pixel>>& trackPixels,
                                             const ChartFrame& frame, LabelSpace& space, std::size_t& leftOut) {
  std::vector<EntryLabel> placed;
  if (frame.fieldDeg > kMagnitudeLabelFieldDeg) return placed;
  constexpr double kNearPx = 120;
  const TrackNearness track(trackPixels, frame, kNearPx);
  std::vector<std::pair<double, std::size_t>> near;
  for (std::size_t i = 0; i < stars.stars.size(); ++i) {
    const double d = track.distance(stars.stars[i].at);
    if (d <= kNearPx) near.emplace_back(d, i);
  }
  std::sort(near.begin(), near.end());
  for (const auto& [distance, i] : near) {
    if (placed.size() == 60) break;
    const FrameStar& star = stars.stars[i];
    std::string text = starMagnitudeText(star.vMag);
    const double r = starDiscRadius(star.vMag, stars.limitingMag);
    if (auto label = placeBeside(star.at.x, star.at.y, r, r, std::move(text), kStarMagnitudeFontPx, kEightSides,
                                 frame, space)) {
      placed.push_back({i, std::move(*label), std::nullopt});
    } else {
      ++leftOut;
    }
  }
  return placed;
}

// The sign is taken after rounding, so -0.04 gives "0" and no minus sign; 7.96 rounds to 80.
std::string starMagnitudeText(double vMag) {
  const long tenths = std::lround(vMag * 10);
  return (tenths < 0 ? "\u2212" : "") + std::to_string(std::labs(tenths));
}

std::string dsoLabelText(std::string_view designation) {
  std::string text = displayText(designation);
  // Needs a digit after "M ", so only a number is closed up; other designations stay as they are.
  if (text.size() > 2 && text[0] == 'M' && text[1] == ' ' && text[2] >= '0' && text[2] <= '9') text.erase(1, 1);
  return text;
}

std::vector<EntryLabel> layoutDsoLabels(const FrameDsos& objects, const ChartFrame& frame, LabelSpace& space,
                                        std::size_t& leftOut) {
  // Messier's objects, then the NGC's and the IC's, then the others.
  const auto rank = [](std::string_view designation) {
    if (designation.rfind("M ", 0) == 0) return 0;
    if (designation.rfind("NGC ", 0) == 0 || designation.rfind("IC ", 0) == 0) return 1;
    return 2;
  };
  std::vector<std::size_t> order(objects.objects.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return rank(objects.objects[a].object.designation) < rank(objects.objects[b].object.designation);
  });
  std::vector<EntryLabel> placed;
  for (const std::size_t i : order) {
    if (placed.size() == 80) break;
    const FrameDso& object = objects.objects[i];
    const SymbolSize size = symbolSize(object);
    if (auto label = placeBeside(object.at.x, object.at.y, size.rx, size.ry, dsoLabelText(object.object.designation),
                                 kDsoFontPx, kEightSides, frame, space)) {
      placed.push_back({i, std::move(*label), std::nullopt});
    } else {
      ++leftOut;
    }
  }
  return placed;
}

// Rounds to whole minutes before splitting, so that a carry reaches the hours: 359.99 degrees
// gives 1440 minutes and "0h", never 60 minutes. 52.5 degrees gives 210 and "3h30m". Minutes other
// than 0 are written even when not asked for.
std::string raLabelText(double raDeg, bool minutes) {
  const double totalMinutes = std::round(raDeg / 15.0 * 60.0);
  const int h = static_cast<int>(totalMinutes / 60.0) % 24;
  const int m = static_cast<int>(std::fmod(totalMinutes, 60.0));
  std::string text = std::to_string(h);
  text += 'h';
  if (minutes || m != 0) {
    if (m < 10) text += '0';
    text += std::to_string(m);
    text += 'm';
  }
  return text;
}

std::string decLabelText(double decDeg, bool arcminutes) {
  if (!arcminutes) {
    const int d = static_cast<int>(std::lround(decDeg));
    return (d > 0 ? "+" : d < 0 ? "\u2212" : "") + std::to_string(std::abs(d)) + "\u00b0";
  }
  // The sign comes from the total, as the degrees alone would lose it: -5 arc-minutes has d = 0
  // and m = 5 and is written with its minus sign before the 0.
  const long total = std::lround(decDeg * 60);
  const long d = std::labs(total) / 60, m = std::labs(total) % 60;
  std::string text = (total > 0 ? "+" : total < 0 ? "\u2212" : "") + std::to_string(d) + "\u00b0";
  if (m != 0) {
    if (m < 10) text += '0';
    text += std::to_string(m);
    text += "\u2032";
  }
  return text;
}

}  // namespace cometpos::chart

#include "chart/chart_labels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "chart/svg_writer.h"

namespace cometpos::chart {

std::vector<TrackMark> layoutTrackMarks(const std::vector<TrackPoint>& track,
                                        const std::vector<std::optional<Pixel>>& pixels, const ChartFrame& frame) {
  const double fontSize = kMarkFontPx;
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
    const auto place = [&](double ox, double oy) {
      const double gap = 7.0;
      mark.labelX = mark.at.x + ox * gap;
      mark.labelY = mark.at.y + oy * gap + 0.35 * fontSize;
      mark.anchor = ox > 0.35 ? "start" : ox < -0.35 ? "end" : "middle";
      // Above or beside the point, a second line goes where the first would be.
      if (!mark.magnitudeText.empty() && oy <= 0.35) mark.labelY -= fontSize * 1.1;
      Box box = textBox(mark.labelX, mark.labelY, mark.dateText, fontSize, mark.anchor);
      if (!mark.magnitudeText.empty()) {
        const Box second =
            textBox(mark.labelX, mark.labelY + fontSize * 1.1, mark.magnitudeText, fontSize, mark.anchor);
        box = {std::min(box.left, second.left), box.top, std::max(box.right, second.right), second.bottom};
      }
      mark.box = {box.left - 1.5, box.top - 1.5, box.right + 1.5, box.bottom + 1.5};
      return mark.box.left >= edges.left && mark.box.right <= edges.right && mark.box.top >= edges.top &&
             mark.box.bottom <= edges.bottom;
    };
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
    Box box = textBox(n.at.x, n.at.y, name, kNameFontPx, "middle");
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
  LabelSpace space;
  const bool raMinutes = std::fmod(grid.raStepDeg, 15.0) != 0;
  struct Edge {
    bool vertical;
    double at;
    double dx, dy;  // where the label goes, outward
    const char* anchor;
  };
  const Edge horizontalEdges[] = {{false, f.bottom, 0, font + 3, "middle"}, {false, f.top, 0, -5, "middle"}};
  const Edge verticalEdges[] = {{true, f.left, -4, 0.35 * font, "end"}, {true, f.right, 4, 0.35 * font, "start"}};
  std::vector<PlacedText> placed;
  const auto labelLine = [&](const GridLine& line, std::span<const Edge> edges) {
    const std::string text = line.meridian ? raLabelText(line.valueDeg, raMinutes) : decLabelText(line.valueDeg);
    bool labelled = false;
    for (std::size_t i = 1; i < line.points.size(); ++i) {
      const auto& a = line.points[i - 1];
      const auto& b = line.points[i];
      if (!a || !b) continue;
      for (const Edge& e : edges) {
        const double va = e.vertical ? a->x : a->y, vb = e.vertical ? b->x : b->y;
        if ((va - e.at) * (vb - e.at) > 0 || va == vb) continue;
        const double t = (e.at - va) / (vb - va);
        const double x = a->x + (b->x - a->x) * t, y = a->y + (b->y - a->y) * t;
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
    if (!labelLine(line, line.meridian ? std::span<const Edge>(horizontalEdges) : std::span<const Edge>(verticalEdges))) {
      labelLine(line, line.meridian ? std::span<const Edge>(verticalEdges) : std::span<const Edge>(horizontalEdges));
    }
  }
  return placed;
}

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

std::string decLabelText(double decDeg) {
  const int d = static_cast<int>(std::lround(decDeg));
  return (d > 0 ? "+" : d < 0 ? "\u2212" : "") + std::to_string(std::abs(d)) + "\u00b0";
}

}  // namespace cometpos::chart

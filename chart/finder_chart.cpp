#include "chart/finder_chart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>

#include "chart/chart_text.h"
#include "chart/stereographic.h"
#include "chart/svg_writer.h"
#include "skydata/sky_catalogue.h"

namespace cometpos::chart {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;
constexpr const char* kFont = "DejaVu Sans, Helvetica, Arial, sans-serif";

// Colours: black stars on white, for the printer.
constexpr const char* kGridColour = "#c8ccd4";
constexpr const char* kGridLabelColour = "#555b66";
constexpr const char* kFigureColour = "#8fb3dd";
constexpr const char* kNameColour = "#5a76a8";
constexpr const char* kTrackColour = "#d0202a";

struct Vec3 {
  double x, y, z;
};

Vec3 unitVector(double ra, double dec) {
  return {std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec)};
}

// Pixel placement of the plane: x = cx - s X, y = cy - s Y.
struct Frame {
  double left, top, right, bottom;
  double cx, cy, scale;
  StereographicCentre centre;

  bool contains(double x, double y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

struct Pixel {
  double x, y;
};

std::optional<Pixel> toPixel(const Frame& f, double ra, double dec) {
  const auto p = projectStereographic(f.centre, ra, dec);
  if (!p) return std::nullopt;
  return Pixel{f.cx - f.scale * p->x, f.cy - f.scale * p->y};
}

// Collects line pieces near the frame as path data "M x,y L x,y ...";
// pieces far outside are left out (the clip path does the exact cut).
class PathBuilder {
 public:
  PathBuilder(const Frame& f, double reach)
      : area_{f.left - reach, f.top - reach, f.right + reach, f.bottom + reach} {}

  void moveTo(std::optional<Pixel> p) {
    last_ = p;
    open_ = false;
  }
  void lineTo(std::optional<Pixel> p) {
    if (!p || !last_ || std::fabs(p->x) > 1e6 || std::fabs(p->y) > 1e6 || std::fabs(last_->x) > 1e6 ||
        std::fabs(last_->y) > 1e6) {
      moveTo(p);
      return;
    }
    const Box segment{std::min(p->x, last_->x), std::min(p->y, last_->y), std::max(p->x, last_->x),
                      std::max(p->y, last_->y)};
    const bool near = segment.left <= area_.right && segment.right >= area_.left &&
                      segment.top <= area_.bottom && segment.bottom >= area_.top;
    if (near) {
      if (!open_) {
        if (!data_.empty()) data_ += ' ';
        data_ += 'M';
        appendCoordinate(data_, last_->x);
        data_ += ',';
        appendCoordinate(data_, last_->y);
        open_ = true;
      }
      data_ += 'L';
      appendCoordinate(data_, p->x);
      data_ += ',';
      appendCoordinate(data_, p->y);
    } else {
      open_ = false;
    }
    last_ = p;
  }
  const std::string& data() const { return data_; }

 private:
  Box area_;
  std::optional<Pixel> last_;
  bool open_ = false;
  std::string data_;
};

// A great-circle arc from a to b as points at most maxStepRad apart.
template <class Visit>
void greatCircle(double ra1, double dec1, double ra2, double dec2, double maxStepRad, Visit&& visit) {
  const Vec3 a = unitVector(ra1, dec1), b = unitVector(ra2, dec2);
  const double dot = std::clamp(a.x * b.x + a.y * b.y + a.z * b.z, -1.0, 1.0);
  const double angle = std::acos(dot);
  const int steps = std::max(1, static_cast<int>(std::ceil(angle / maxStepRad)));
  for (int i = 0; i <= steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    Vec3 v{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    const double n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (n < 1e-12) continue;  // antipodal ends: no defined arc
    visit(std::atan2(v.y, v.x), std::asin(std::clamp(v.z / n, -1.0, 1.0)), i == 0);
  }
}

double finiteOr(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

bool finitePlace(const TrackPoint& p) { return std::isfinite(p.raRad) && std::isfinite(p.decRad); }

std::string raText(double raDeg, bool minutes) {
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

std::string decText(double decDeg) {
  const int d = static_cast<int>(std::lround(decDeg));
  return (d > 0 ? "+" : d < 0 ? "\u2212" : "") + std::to_string(std::abs(d)) + "\u00b0";
}

// The chart's centre: the middle of the track's extent on the sky. First
// the direction nearest to the track's farthest point (of the mean and of
// the track's own points, a few hundred tried against a few thousand): a
// mean alone can fall on the empty side of a track that loops over half the
// sky; then the middle of the projected extent.
StereographicCentre trackCentre(const std::vector<TrackPoint>& track) {
  std::vector<Vec3> points;
  for (const TrackPoint& p : track) {
    if (finitePlace(p)) points.push_back(unitVector(p.raRad, p.decRad));
  }
  if (points.empty()) return {0, 0};
  const auto sample = [&points](std::size_t most) {
    std::vector<Vec3> kept;
    const std::size_t stride = (points.size() + most - 1) / most;
    for (std::size_t k = 0; k < points.size(); k += stride) kept.push_back(points[k]);
    kept.push_back(points.back());
    return kept;
  };
  const std::vector<Vec3> judged = sample(4000);
  std::vector<Vec3> candidates = sample(300);
  Vec3 sum{0, 0, 0};
  for (const Vec3& v : points) sum = {sum.x + v.x, sum.y + v.y, sum.z + v.z};
  const double n = std::sqrt(sum.x * sum.x + sum.y * sum.y + sum.z * sum.z);
  if (n > 1e-9) candidates.push_back({sum.x / n, sum.y / n, sum.z / n});
  // The cosine of the angle to the farthest point judged, for each candidate.
  Vec3 best = candidates.front();
  double bestNearness = -2.0;
  for (const Vec3& c : candidates) {
    double nearness = 2.0;
    for (const Vec3& v : judged) nearness = std::min(nearness, c.x * v.x + c.y * v.y + c.z * v.z);
    if (nearness > bestNearness) bestNearness = nearness, best = c;
  }
  // A track too long for the widest field: its middle by length along the
  // sky, so that the chart shows the middle part of it.
  if (bestNearness < std::cos(60.0 * kDeg)) {
    std::vector<double> along(points.size(), 0.0);
    for (std::size_t k = 1; k < points.size(); ++k) {
      const Vec3& a = points[k - 1];
      const Vec3& b = points[k];
      along[k] = along[k - 1] + std::acos(std::clamp(a.x * b.x + a.y * b.y + a.z * b.z, -1.0, 1.0));
    }
    const std::size_t middle = static_cast<std::size_t>(
        std::lower_bound(along.begin(), along.end(), along.back() / 2) - along.begin());
    const Vec3& m = points[std::min(middle, points.size() - 1)];
    StereographicCentre centre{std::atan2(m.y, m.x), std::asin(std::clamp(m.z, -1.0, 1.0))};
    if (centre.raRad < 0) centre.raRad += 2 * kPi;
    return centre;
  }
  StereographicCentre centre{std::atan2(best.y, best.x), std::asin(std::clamp(best.z, -1.0, 1.0))};
  // Re-centre on the middle of the projected extent (a mean leans toward
  // where the comet lingers).
  for (int iteration = 0; iteration < 3; ++iteration) {
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (const TrackPoint& p : track) {
      if (!finitePlace(p)) continue;
      const auto q = projectStereographic(centre, p.raRad, p.decRad);
      if (!q || std::hypot(q->x, q->y) > 4.0) continue;  // beyond 127 deg: leave out
      minX = std::min(minX, q->x), maxX = std::max(maxX, q->x);
      minY = std::min(minY, q->y), maxY = std::max(maxY, q->y);
    }
    if (minX > maxX) break;
    const auto middle = unprojectStereographic(centre, {(minX + maxX) / 2, (minY + maxY) / 2});
    centre = {middle.raRad, middle.decRad};
  }
  if (centre.raRad < 0) centre.raRad += 2 * kPi;
  return centre;
}

// Field across the frame's width, degrees, fitted to the track with a margin.
double fittedFieldDeg(const std::vector<TrackPoint>& track, const StereographicCentre& centre, double aspect) {
  double halfWidth = 0;  // units of X
  for (const TrackPoint& p : track) {
    if (!finitePlace(p)) continue;
    const auto q = projectStereographic(centre, p.raRad, p.decRad);
    if (!q) continue;
    halfWidth = std::max({halfWidth, std::fabs(q->x), std::fabs(q->y) * aspect});
  }
  halfWidth *= 1.18;
  return 4.0 * std::atan(halfWidth / 2.0) / kDeg;
}

double starRadius(double mag, double limitingMag) {
  return std::clamp(0.9 + 0.8 * (limitingMag - mag), 0.9, 7.5);
}

struct Mark {
  std::size_t index;
  Pixel at;
  std::string dateText;
  std::string magnitudeText;  // empty when none
  double labelX, labelY;
  const char* anchor;
  Box box;
};

// Dated marks: the smallest step through the points (1, 2, 3, 5, 7, 10 ...)
// whose labels do not overlap one another, aligned on the first point in
// the frame; the last point in the frame gets a mark too when it fits.
std::vector<Mark> chooseMarks(const std::vector<TrackPoint>& track, const std::vector<std::optional<Pixel>>& pixels,
                              const Frame& frame, double fontSize) {
  std::vector<std::size_t> inside;
  for (std::size_t i = 0; i < track.size(); ++i) {
    if (pixels[i] && frame.contains(pixels[i]->x, pixels[i]->y)) inside.push_back(i);
  }
  if (inside.empty()) return {};
  const bool allMidnight =
      std::all_of(track.begin(), track.end(), [](const TrackPoint& p) { return isMidnightLabel(p.label); });
  const auto makeMark = [&](std::size_t i, bool withMagnitude) {
    Mark mark;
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
      return mark.box.left >= frame.left && mark.box.right <= frame.right && mark.box.top >= frame.top &&
             mark.box.bottom <= frame.bottom;
    };
    // The other side of the track when the label would run out of the frame.
    if (!place(nx, ny)) {
      const Mark first = mark;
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
    std::vector<Mark> marks;
    for (std::size_t k = 0; k < chosen.size(); ++k) {
      marks.push_back(makeMark(chosen[k], k == 0 || k + 1 == chosen.size()));
    }
    return marks;
  };
  const auto fits = [](const std::vector<Mark>& marks) {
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
    std::vector<Mark> marks = build(step);
    if (fits(marks)) return marks;
    // The last mark may crowd the regular one before it: drop that one.
    if (marks.size() > 2 && (marks.back().index - inside.front()) % step != 0) {
      marks.erase(marks.end() - 2);
      if (fits(marks)) return marks;
    }
  }
  // Every point on top of the others: the first and, if apart, the last.
  std::vector<Mark> marks{makeMark(inside.front(), true)};
  if (inside.size() > 1) {
    Mark last = makeMark(inside.back(), true);
    if (!overlaps(marks.front().box, last.box)) marks.push_back(last);
  }
  return marks;
}

double chooseStep(double wantedDeg, std::initializer_list<double> steps) {
  for (double s : steps) {
    if (s >= wantedDeg) return s;
  }
  return *(steps.end() - 1);
}

}  // namespace

std::string finderChartSvg(const std::vector<TrackPoint>& track, const ChartOptions& options) {
  const double width = std::clamp(finiteOr(options.widthPx, 1123), 400.0, 4000.0);
  const double height = std::clamp(finiteOr(options.heightPx, 794), 300.0, 4000.0);
  const double limitingMag = std::clamp(finiteOr(options.limitingMag, 6.5), -2.0, 6.5);

  // Layout: title on top, the frame, the legend below.
  const double margin = 22;
  std::vector<std::string> titleLines;
  for (const std::string& line : options.titleLines) {
    if (titleLines.size() == 6) break;
    titleLines.push_back(shownText(line, 140));
  }
  const double titleFirst = 18, titleOther = 12.5;
  double titleBottom = margin;
  for (std::size_t i = 0; i < titleLines.size(); ++i) titleBottom += i == 0 ? titleFirst * 1.25 : titleOther * 1.35;
  titleBottom += titleOther * 1.35;  // the line of field and magnitudes
  const double legendHeight = 30;
  const double labelRoom = 18;
  Frame frame{};
  frame.left = margin + 34;
  frame.right = width - margin - 34;
  frame.top = titleBottom + labelRoom;
  frame.bottom = std::max(frame.top + 100, height - margin - legendHeight - labelRoom);
  const double frameWidth = frame.right - frame.left, frameHeight = frame.bottom - frame.top;
  frame.cx = (frame.left + frame.right) / 2;
  frame.cy = (frame.top + frame.bottom) / 2;

  frame.centre = trackCentre(track);
  double fieldDeg = options.fieldDeg && std::isfinite(*options.fieldDeg)
                        ? *options.fieldDeg
                        : fittedFieldDeg(track, frame.centre, frameWidth / frameHeight);
  fieldDeg = std::clamp(fieldDeg, 10.0, 120.0);
  frame.scale = (frameWidth / 2) / (2 * std::tan(fieldDeg * kDeg / 4));
  const double fieldHeightDeg = 4 * std::atan(frameHeight / 2 / frame.scale / 2) / kDeg;

  const double ra0Deg = frame.centre.raRad / kDeg, dec0Deg = frame.centre.decRad / kDeg;
  SvgWriter svg;
  svg.open("svg", {{"xmlns", "http://www.w3.org/2000/svg"},
                   {"version", "1.1"},
                   {"width", width},
                   {"height", height},
                   {"viewBox", "0 0 " + fixedText(width, 1) + " " + fixedText(height, 1)},
                   {"font-family", kFont},
                   {"data-projection", "stereographic"},
                   {"data-ra0-deg", SvgValue::exact(ra0Deg)},
                   {"data-dec0-deg", SvgValue::exact(dec0Deg)},
                   {"data-cx", SvgValue::exact(frame.cx)},
                   {"data-cy", SvgValue::exact(frame.cy)},
                   {"data-scale", SvgValue::exact(frame.scale)}});
  svg.textElement("title", {}, titleLines.empty() ? std::string("Finder chart") : titleLines.front());
  svg.open("defs");
  svg.open("clipPath", {{"id", "frame-clip"}});
  svg.empty("rect", {{"x", frame.left}, {"y", frame.top}, {"width", frameWidth}, {"height", frameHeight}});
  svg.close();
  svg.close();
  svg.empty("rect", {{"x", 0}, {"y", 0}, {"width", width}, {"height", height}, {"fill", "#ffffff"}});

  svg.open("g", {{"clip-path", "url(#frame-clip)"}});

  // RA/Dec grid.
  const double raStep = chooseStep(fieldDeg / 7 / std::max(std::cos(frame.centre.decRad), 0.25),
                                   {1, 2.5, 5, 7.5, 15, 30, 45, 60, 90});
  const double decStep = chooseStep(std::max(fieldDeg, fieldHeightDeg) / 8, {1, 2, 5, 10, 15, 20, 30});
  PathBuilder meridians(frame, 40), parallels(frame, 40);
  struct GridLine {
    bool meridian;
    double valueDeg;
    std::vector<std::optional<Pixel>> points;
  };
  std::vector<GridLine> gridLines;
  for (double ra = 0; ra < 360 - 1e-9; ra += raStep) {
    GridLine line{true, ra, {}};
    const double limit = 90 - std::min(decStep, 10.0);  // stop short of the poles
    for (double dec = -limit; dec <= limit + 1e-9; dec += 0.5) line.points.push_back(toPixel(frame, ra * kDeg, dec * kDeg));
    gridLines.push_back(std::move(line));
  }
  for (double dec = -90 + decStep; dec < 90 - 1e-9; dec += decStep) {
    GridLine line{false, dec, {}};
    for (double ra = 0; ra <= 360 + 1e-9; ra += 0.5) line.points.push_back(toPixel(frame, ra * kDeg, dec * kDeg));
    gridLines.push_back(std::move(line));
  }
  for (const GridLine& line : gridLines) {
    PathBuilder& path = line.meridian ? meridians : parallels;
    path.moveTo(line.points.front());
    for (std::size_t i = 1; i < line.points.size(); ++i) path.lineTo(line.points[i]);
  }
  svg.empty("path", {{"class", "grid"},
                     {"d", meridians.data() + " " + parallels.data()},
                     {"fill", "none"},
                     {"stroke", kGridColour},
                     {"stroke-width", 0.7}});

  // Constellation figures.
  PathBuilder figures(frame, 20);
  for (const auto& s : sky::constellationLines()) {
    greatCircle(s.ra1J2000Deg * kDeg, s.dec1J2000Deg * kDeg, s.ra2J2000Deg * kDeg, s.dec2J2000Deg * kDeg, 1.0 * kDeg,
                [&](double ra, double dec, bool first) {
                  const auto p = toPixel(frame, ra, dec);
                  if (first) {
                    figures.moveTo(p);
                  } else {
                    figures.lineTo(p);
                  }
                });
  }
  svg.empty("path", {{"class", "constellation-lines"},
                     {"d", figures.data()},
                     {"fill", "none"},
                     {"stroke", kFigureColour},
                     {"stroke-width", 1.1},
                     {"stroke-linecap", "round"}});

  // The track and its marks: placed before the names so that they win.
  std::vector<std::optional<Pixel>> pixels;
  pixels.reserve(track.size());
  for (const TrackPoint& p : track) pixels.push_back(finitePlace(p) ? toPixel(frame, p.raRad, p.decRad) : std::nullopt);
  const double markFont = 11;
  const std::vector<Mark> marks = chooseMarks(track, pixels, frame, markFont);
  LabelSpace space;
  for (const Mark& m : marks) space.take(m.box);

  // Constellation names.
  const double nameFont = 11;
  svg.open("g", {{"class", "constellation-names"},
                 {"fill", kNameColour},
                 {"font-size", nameFont},
                 {"font-style", "italic"},
                 {"text-anchor", "middle"},
                 {"letter-spacing", 0.5}});
  for (const auto& label : sky::constellationLabels()) {
    const auto p = toPixel(frame, label.raJ2000Deg * kDeg, label.decJ2000Deg * kDeg);
    if (!p || !frame.contains(p->x, p->y)) continue;
    const std::string name = displayText(label.name);
    Box box = textBox(p->x, p->y, name, nameFont, "middle");
    box.right += 0.5 * static_cast<double>(name.size());  // letter spacing
    if (box.left < frame.left || box.right > frame.right || box.top < frame.top || box.bottom > frame.bottom ||
        !space.tryTake(box)) {
      continue;
    }
    svg.textElement("text", {{"x", p->x}, {"y", p->y}}, name);
  }
  svg.close();

  // Stars, faint first so that bright discs lie on top.
  std::vector<const sky::CatalogueStar*> stars;
  for (const auto& star : sky::brightStars()) {
    if (star.vMag <= limitingMag) stars.push_back(&star);
  }
  std::sort(stars.begin(), stars.end(), [](auto a, auto b) { return a->vMag > b->vMag; });
  svg.open("g", {{"class", "stars"}, {"fill", "#000000"}, {"stroke", "#ffffff"}, {"stroke-width", 0.6}});
  for (const sky::CatalogueStar* star : stars) {
    const auto p = toPixel(frame, star->raJ2000Deg * kDeg, star->decJ2000Deg * kDeg);
    if (!p || !frame.contains(p->x, p->y)) continue;
    svg.empty("circle", {{"class", "star"},
                         {"data-hr", star->hr},
                         {"cx", p->x},
                         {"cy", p->y},
                         {"r", starRadius(star->vMag, limitingMag)}});
  }
  svg.close();

  // The track through every point; a point that cannot be placed breaks it.
  std::string points;
  const auto flushTrack = [&] {
    if (points.empty()) return;
    svg.empty("polyline", {{"class", "track"},
                           {"points", points},
                           {"fill", "none"},
                           {"stroke", kTrackColour},
                           {"stroke-width", 1.8},
                           {"stroke-linejoin", "round"}});
    points.clear();
  };
  for (const auto& p : pixels) {
    if (!p) {
      flushTrack();
      continue;
    }
    appendPoint(points, p->x, p->y);
  }
  flushTrack();

  svg.open("g", {{"class", "track-marks"}, {"fill", kTrackColour}, {"stroke", "#ffffff"}, {"stroke-width", 0.8}});
  for (const Mark& m : marks) {
    svg.empty("circle",
              {{"class", "track-mark"}, {"data-date", track[m.index].label}, {"cx", m.at.x}, {"cy", m.at.y}, {"r", 3.2}});
  }
  svg.close();
  svg.open("g", {{"class", "track-labels"},
                 {"fill", "#7a0f16"},
                 {"font-size", markFont},
                 {"stroke", "#ffffff"},
                 {"stroke-width", 2.5},
                 {"paint-order", "stroke"}});
  for (const Mark& m : marks) {
    svg.textElement("text", {{"class", "mark-label"}, {"x", m.labelX}, {"y", m.labelY}, {"text-anchor", m.anchor}},
                    m.dateText);
    if (!m.magnitudeText.empty()) {
      svg.textElement("text",
                      {{"class", "mark-label"},
                       {"x", m.labelX},
                       {"y", m.labelY + markFont * 1.1},
                       {"text-anchor", m.anchor}},
                      m.magnitudeText);
    }
  }
  svg.close();
  svg.close();  // clip

  svg.empty("rect", {{"class", "frame"},
                     {"x", frame.left},
                     {"y", frame.top},
                     {"width", frameWidth},
                     {"height", frameHeight},
                     {"fill", "none"},
                     {"stroke", "#000000"},
                     {"stroke-width", 1.2}});

  // Grid labels where the lines leave the frame.
  const double gridFont = 10.5;
  LabelSpace gridSpace;
  const bool raMinutes = std::fmod(raStep, 15.0) != 0;
  svg.open("g", {{"class", "grid-labels"}, {"fill", kGridLabelColour}, {"font-size", gridFont}});
  // Meridians are labelled where they cross the top and bottom, parallels
  // the sides; a line without such a crossing (near a pole) takes any edge.
  struct Edge {
    bool vertical;
    double at;
    double dx, dy;  // where the label goes, outward
    const char* anchor;
  };
  const Edge horizontalEdges[] = {{false, frame.bottom, 0, gridFont + 3, "middle"},
                                  {false, frame.top, 0, -5, "middle"}};
  const Edge verticalEdges[] = {{true, frame.left, -4, 0.35 * gridFont, "end"},
                                {true, frame.right, 4, 0.35 * gridFont, "start"}};
  const auto labelLine = [&](const GridLine& line, std::span<const Edge> edges) {
    const std::string text = line.meridian ? raText(line.valueDeg, raMinutes) : decText(line.valueDeg);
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
        if (e.vertical ? (y < frame.top || y > frame.bottom) : (x < frame.left || x > frame.right)) continue;
        const double lx = x + e.dx, ly = y + e.dy;
        Box box = textBox(lx, ly, text, gridFont, e.anchor);
        box = {box.left - 3, box.top - 1, box.right + 3, box.bottom + 1};
        if (!gridSpace.tryTake(box)) continue;
        svg.textElement("text", {{"x", lx}, {"y", ly}, {"text-anchor", e.anchor}}, text);
        labelled = true;
      }
    }
    return labelled;
  };
  for (const GridLine& line : gridLines) {
    if (!labelLine(line, line.meridian ? std::span<const Edge>(horizontalEdges) : std::span<const Edge>(verticalEdges))) {
      labelLine(line, line.meridian ? std::span<const Edge>(verticalEdges) : std::span<const Edge>(horizontalEdges));
    }
  }
  svg.close();

  // Title.
  double y = margin;
  svg.open("g", {{"class", "title"}, {"fill", "#000000"}});
  for (std::size_t i = 0; i < titleLines.size(); ++i) {
    y += i == 0 ? titleFirst : titleOther * 1.35;
    svg.textElement("text",
                    {{"x", margin}, {"y", y}, {"font-size", i == 0 ? titleFirst : titleOther}, {"font-weight", i == 0 ? "bold" : "normal"}},
                    titleLines[i]);
    if (i == 0) y += titleFirst * 0.25;
  }
  y += titleOther * 1.35;
  const std::string info = "Field " + fixedText(fieldDeg, 1) + "\u00b0 \u00d7 " + fixedText(fieldHeightDeg, 1) +
                           "\u00b0 centred on RA " + raText(ra0Deg, true) + ", Dec " + decText(dec0Deg) +
                           " (J2000) \u00b7 stars to magnitude " + fixedText(limitingMag, 1) +
                           " \u00b7 north up, east left \u00b7 stereographic";
  svg.textElement("text", {{"x", margin}, {"y", y}, {"font-size", titleOther}, {"fill", "#333333"}}, info);
  svg.close();

  // Legend: magnitudes, then the track.
  const double legendY = frame.bottom + labelRoom + 20;
  svg.open("g", {{"class", "legend"}, {"font-size", 11}, {"fill", "#000000"}});
  double x = frame.left;
  svg.textElement("text", {{"x", x}, {"y", legendY + 4}}, "Magnitude");
  x += 66;
  for (int mag = static_cast<int>(std::ceil(limitingMag - 7)); mag <= static_cast<int>(std::floor(limitingMag)); ++mag) {
    if (mag < -1) continue;
    const double r = starRadius(mag, limitingMag);
    x += r;
    svg.empty("circle", {{"class", "legend-star"}, {"cx", x}, {"cy", legendY}, {"r", r}, {"stroke", "#ffffff"}, {"stroke-width", 0.6}});
    x += r + 3;
    svg.textElement("text", {{"x", x}, {"y", legendY + 4}}, std::to_string(mag));
    x += 18;
  }
  x += 24;
  svg.empty("line", {{"x1", x}, {"y1", legendY}, {"x2", x + 34}, {"y2", legendY}, {"stroke", kTrackColour}, {"stroke-width", 1.8}});
  svg.empty("circle", {{"cx", x + 17}, {"cy", legendY}, {"r", 3.2}, {"fill", kTrackColour}});
  svg.textElement("text", {{"x", x + 42}, {"y", legendY + 4}}, "comet track, dated positions");
  x += 42 + textWidthPx("comet track, dated positions", 11) + 24;
  svg.empty("line", {{"x1", x}, {"y1", legendY}, {"x2", x + 30}, {"y2", legendY}, {"stroke", kFigureColour}, {"stroke-width", 1.1}});
  svg.textElement("text", {{"x", x + 38}, {"y", legendY + 4}}, "constellation figures");
  svg.close();

  return svg.finish();
}

}  // namespace cometpos::chart

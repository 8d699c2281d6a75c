#include "chart/chart_selection.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

#include "skydata/sky_catalogue.h"

namespace cometpos::chart {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;

// Collects the pieces of polylines near the frame as runs of pixels; steps
// far outside are left out (the clip path does the exact cut), and so are
// steps to or from a point that cannot be placed or lies beyond 1e6 px.
class RunsNearFrame {
 public:
  RunsNearFrame(const ChartFrame& frame, double reach, PixelRuns& runs)
      : area_{frame.box.left - reach, frame.box.top - reach, frame.box.right + reach, frame.box.bottom + reach},
        runs_(runs) {}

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
    const bool near = segment.left <= area_.right && segment.right >= area_.left && segment.top <= area_.bottom &&
                      segment.bottom >= area_.top;
    if (near) {
      if (!open_) {
        runs_.starts.push_back(runs_.points.size());
        runs_.points.push_back(*last_);
        open_ = true;
      }
      runs_.points.push_back(*p);
    } else {
      open_ = false;
    }
    last_ = p;
  }

 private:
  Box area_;
  PixelRuns& runs_;
  std::optional<Pixel> last_;
  bool open_ = false;
};

struct Vec3 {
  double x, y, z;
};

Vec3 unitVector(double ra, double dec) {
  return {std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec)};
}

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

double chooseStep(double wantedDeg, std::initializer_list<double> steps) {
  for (double s : steps) {
    if (s >= wantedDeg) return s;
  }
  return *(steps.end() - 1);
}

}  // namespace

std::vector<FrameStar> starsInFrame(const ChartFrame& frame, double limitingMag) {
  std::vector<const sky::CatalogueStar*> stars;
  for (const auto& star : sky::brightStars()) {
    if (star.vMag <= limitingMag) stars.push_back(&star);
  }
  std::sort(stars.begin(), stars.end(), [](auto a, auto b) { return a->vMag > b->vMag; });
  // A star farther from the centre in declination than the frame's reach is
  // farther on the sky too: left out before it is projected (with 1e-6 rad,
  // far above rounding, to spare).
  const double reach = frameReachRad(frame) + 1e-6;
  std::vector<FrameStar> inside;
  for (const sky::CatalogueStar* star : stars) {
    const double dec = star->decJ2000Deg * kDeg;
    if (std::fabs(dec - frame.centre.decRad) > reach) continue;
    const auto p = pixelOf(frame, star->raJ2000Deg * kDeg, dec);
    if (!p || !frame.contains(p->x, p->y)) continue;
    inside.push_back({star->hr, star->vMag, *p});
  }
  return inside;
}

std::vector<FrameName> constellationNamesInFrame(const ChartFrame& frame) {
  std::vector<FrameName> inside;
  for (const auto& label : sky::constellationLabels()) {
    const auto p = pixelOf(frame, label.raJ2000Deg * kDeg, label.decJ2000Deg * kDeg);
    if (!p || !frame.contains(p->x, p->y)) continue;
    inside.push_back({label.name, *p});
  }
  return inside;
}

PixelRuns constellationFiguresNearFrame(const ChartFrame& frame) {
  PixelRuns runs;
  RunsNearFrame figures(frame, 20, runs);
  for (const auto& s : sky::constellationLines()) {
    greatCircle(s.ra1J2000Deg * kDeg, s.dec1J2000Deg * kDeg, s.ra2J2000Deg * kDeg, s.dec2J2000Deg * kDeg, 1.0 * kDeg,
                [&](double ra, double dec, bool first) {
                  const auto p = pixelOf(frame, ra, dec);
                  if (first) {
                    figures.moveTo(p);
                  } else {
                    figures.lineTo(p);
                  }
                });
  }
  return runs;
}

FrameGrid gridOfFrame(const ChartFrame& frame) {
  FrameGrid grid;
  grid.raStepDeg = chooseStep(frame.fieldDeg / 7 / std::max(std::cos(frame.centre.decRad), 0.25),
                              {1, 2.5, 5, 7.5, 15, 30, 45, 60, 90});
  grid.decStepDeg = chooseStep(std::max(frame.fieldDeg, frame.fieldHeightDeg) / 8, {1, 2, 5, 10, 15, 20, 30});
  for (double ra = 0; ra < 360 - 1e-9; ra += grid.raStepDeg) {
    GridLine line{true, ra, {}};
    const double limit = 90 - std::min(grid.decStepDeg, 10.0);  // stop short of the poles
    line.points.reserve(static_cast<std::size_t>(4 * limit) + 2);
    for (double dec = -limit; dec <= limit + 1e-9; dec += 0.5) {
      line.points.push_back(pixelOf(frame, ra * kDeg, dec * kDeg));
    }
    grid.lines.push_back(std::move(line));
  }
  for (double dec = -90 + grid.decStepDeg; dec < 90 - 1e-9; dec += grid.decStepDeg) {
    GridLine line{false, dec, {}};
    line.points.reserve(722);
    for (double ra = 0; ra <= 360 + 1e-9; ra += 0.5) line.points.push_back(pixelOf(frame, ra * kDeg, dec * kDeg));
    grid.lines.push_back(std::move(line));
  }
  RunsNearFrame meridians(frame, 40, grid.meridianRuns), parallels(frame, 40, grid.parallelRuns);
  for (const GridLine& line : grid.lines) {
    RunsNearFrame& runs = line.meridian ? meridians : parallels;
    runs.moveTo(line.points.front());
    for (std::size_t i = 1; i < line.points.size(); ++i) runs.lineTo(line.points[i]);
  }
  return grid;
}

std::vector<std::optional<Pixel>> trackPixels(const ChartFrame& frame, const std::vector<TrackPoint>& track) {
  std::vector<std::optional<Pixel>> pixels;
  pixels.reserve(track.size());
  for (const TrackPoint& p : track) {
    const bool finite = std::isfinite(p.raRad) && std::isfinite(p.decRad);
    pixels.push_back(finite ? pixelOf(frame, p.raRad, p.decRad) : std::nullopt);
  }
  return pixels;
}

}  // namespace cometpos::chart

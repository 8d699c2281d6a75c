#include "chart/chart_frame.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cometpos::chart {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;

struct Vec3 {
  double x, y, z;
};

Vec3 unitVector(double ra, double dec) {
  return {std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec)};
}

bool finitePlace(const TrackPoint& p) { return std::isfinite(p.raRad) && std::isfinite(p.decRad); }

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

}  // namespace

ChartPage layoutChartPage(const PageSize& size, const std::vector<std::string>& titleLines) {
  ChartPage page{size, {}, {}, 0, 0};
  for (const std::string& line : titleLines) {
    if (page.titleLines.size() == 6) break;
    page.titleLines.push_back(shownText(line, 140));
  }
  double titleBottom = ChartPage::kMarginPx;
  for (std::size_t i = 0; i < page.titleLines.size(); ++i) {
    titleBottom += i == 0 ? ChartPage::kTitleFirstPx * 1.25 : ChartPage::kTitleOtherPx * 1.35;
  }
  titleBottom += ChartPage::kTitleOtherPx * 1.35;  // the line of field and magnitudes
  const double legendHeight = 44;
  page.frame.left = ChartPage::kMarginPx + 34;
  page.frame.right = size.widthPx - ChartPage::kMarginPx - 34;
  page.frame.top = titleBottom + ChartPage::kLabelRoomPx;
  page.frame.bottom =
      std::max(page.frame.top + 100, size.heightPx - ChartPage::kMarginPx - legendHeight - ChartPage::kLabelRoomPx);
  page.legendY = page.frame.bottom + ChartPage::kLabelRoomPx + 16;
  page.legendSecondY = page.legendY + 18;
  return page;
}

double frameReachRad(const ChartFrame& frame) {
  const double corner = std::hypot(frame.box.right - frame.box.left, frame.box.bottom - frame.box.top) / 2;
  return 2 * std::atan(corner / (2 * frame.scale));
}

ChartFrame frameForTrack(const std::vector<TrackPoint>& track, const Box& box, std::optional<double> fieldDeg,
                         ChartView view, SkyExtent leastExtentDeg) {
  ChartFrame frame{};
  frame.box = box;
  frame.view = view;
  frame.xSign = viewXSign(view);
  frame.ySign = viewYSign(view);
  const double frameWidth = box.right - box.left, frameHeight = box.bottom - box.top;
  frame.cx = (box.left + box.right) / 2;
  frame.cy = (box.top + box.bottom) / 2;
  frame.centre = trackCentre(track);
  frame.fieldDeg =
      fieldDeg && std::isfinite(*fieldDeg)
          ? *fieldDeg
          : std::max(fittedFieldDeg(track, frame.centre, frameWidth / frameHeight), kMinFittedFieldDeg);
  // A diameter theta through the centre is 2 s 2 tan(theta / 4) on the page,
  // and the field F spans the frame's width: the height's extent needs
  // tan(F / 4) >= (width / height) tan(theta / 4).
  const double holdsHeight =
      4 * std::atan(frameWidth / frameHeight * std::tan(std::min(leastExtentDeg.heightDeg, 179.0) * kDeg / 4)) / kDeg;
  frame.fieldDeg = std::max({frame.fieldDeg, leastExtentDeg.widthDeg, holdsHeight});
  frame.fieldDeg = std::clamp(frame.fieldDeg, kMinFieldDeg, kMaxFieldDeg);
  frame.scale = (frameWidth / 2) / (2 * std::tan(frame.fieldDeg * kDeg / 4));
  frame.fieldHeightDeg = 4 * std::atan(frameHeight / 2 / frame.scale / 2) / kDeg;
  return frame;
}

}  // namespace cometpos::chart

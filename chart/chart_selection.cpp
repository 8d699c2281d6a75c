#include "chart/chart_selection.h"

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <span>
#include <tuple>
#include <utility>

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

// A magnitude in whole hundredths, the resolution the objects' limits are
// compared at (their magnitudes are floats of figures to 0.1 or 0.01).
long hundredths(double mag) { return std::lround(mag * 100); }

// A star's magnitude in whole thousandths, the resolution the stars' limits
// are compared at (Hipparcos's V is given to 0.01, Tycho-2's to 0.001).
long thousandths(double mag) { return std::lround(mag * 1000); }

// The faintest limit, in steps of 0.1 mag, below the magnitude of the first
// entry left out: every entry drawn is brighter than that one.
double limitBelow(double firstLeftOut) {
  return std::floor(static_cast<double>(thousandths(firstLeftOut) - 1) / 100.0) / 10.0;
}

// The share of the whole sky a cap covers.
double skyShare(const sky::SkyCap& cap) { return (1 - std::cos(std::min(cap.radiusRad, kPi))) / 2; }

// The faintest limit at which the cap holds, at the sky's mean density,
// about four times the stars a chart draws by default.
double starQueryLimit(const sky::SkyCap& cap, const sky::SkyCatalogues& catalogues) {
  const double share = skyShare(cap);
  // A small cap holds few enough stars of the whole table: no need to count them.
  const int last = sky::kStarCountSteps - 1;
  if (share * static_cast<double>(catalogues.countToStep(last)) <= 4.0 * kStarBudget) return kMaxStarMag;
  for (int k = last; k > 0; --k) {
    if (share * static_cast<double>(catalogues.countToStep(k)) <= 4.0 * kStarBudget) return sky::starCountStepMag(k);
  }
  return -2;
}

// The place of a star at the epoch (Julian years, TT), by its proper motion
// (ERFA eraPmsafe, without parallax or radial velocity: space motion along
// the great circle), radians. A star without one keeps its J2000 place.
std::pair<double, double> placeAtEpoch(const sky::RegionStar& star, double epochJulianYears) {
  const double ra = star.raJ2000Deg * kDeg, dec = star.decJ2000Deg * kDeg;
  if ((star.pmRaCosDecMasYr == 0 && star.pmDecMasYr == 0) || epochJulianYears == 2000.0) return {ra, dec};
  const double masToRad = kDeg / 3.6e6;
  const double cosDec = std::cos(dec);
  const double pmRa = cosDec > 1e-9 ? star.pmRaCosDecMasYr * masToRad / cosDec : 0.0;
  double epochA = 0, epochB = 0;
  eraEpj2jd(epochJulianYears, &epochA, &epochB);
  double ra2 = ra, dec2 = dec, pmr2 = 0, pmd2 = 0, px2 = 0, rv2 = 0;
  if (eraPmsafe(ra, dec, pmRa, star.pmDecMasYr * masToRad, 0, 0, ERFA_DJ00, 0, epochA, epochB, &ra2, &dec2,
                &pmr2, &pmd2, &px2, &rv2) < 0) {
    return {ra, dec};
  }
  return {ra2, dec2};
}

// The stars of the cap to the limit whose pixel is inside the frame; the cap
// is widened by the largest proper motion between J2000 and the epoch.
std::vector<FrameStar> projectedStars(const ChartFrame& frame, sky::SkyCap cap, double limitingMag,
                                      const StarSelection& selection) {
  const double years = selection.epochJulianYears ? std::fabs(*selection.epochJulianYears - 2000.0) : 0.0;
  cap.radiusRad += std::min(years * selection.catalogues->largestProperMotionMasYr() * kDeg / 3.6e6, kPi);
  std::vector<FrameStar> inside;
  for (const sky::RegionStar& star : selection.catalogues->starsInCap(cap, limitingMag)) {
    const auto [ra, dec] = selection.epochJulianYears ? placeAtEpoch(star, *selection.epochJulianYears)
                                                      : std::pair{star.raJ2000Deg * kDeg, star.decJ2000Deg * kDeg};
    const auto p = pixelOf(frame, ra, dec);
    if (!p || !frame.contains(p->x, p->y)) continue;
    inside.push_back({star.hip, star.vMag, *p, star.catalogue, star.tyc});
  }
  return inside;
}

}  // namespace

sky::SkyCap frameCap(const ChartFrame& frame) {
  return {frame.centre.raRad, frame.centre.decRad, frameReachRad(frame) + 1e-6};
}

FrameStars starsInFrame(const ChartFrame& frame, std::optional<double> limitingMag,
                        const StarSelection& selection) {
  const sky::SkyCap cap = frameCap(frame);
  FrameStars selected;
  if (limitingMag && !std::isnan(*limitingMag)) {
    selected.limitingMag = std::clamp(*limitingMag, -2.0, kMaxStarMag);
    selected.stars = projectedStars(frame, cap, selected.limitingMag, selection);
  } else {
    // Read to a limit the cap's size suggests, fainter while the frame holds
    // no more than the budget there, then cut to the budget.
    double query = starQueryLimit(cap, *selection.catalogues);
    selected.stars = projectedStars(frame, cap, query, selection);
    while (selected.stars.size() <= kStarBudget && query < kMaxStarMag) {
      query = std::min(query + 1.0, kMaxStarMag);
      selected.stars = projectedStars(frame, cap, query, selection);
    }
    selected.limitingMag = query;
    if (selected.stars.size() > kStarBudget) {
      std::vector<FrameStar>& stars = selected.stars;
      std::nth_element(stars.begin(), stars.begin() + kStarBudget, stars.end(),
                       [](const FrameStar& a, const FrameStar& b) { return a.vMag < b.vMag; });
      selected.limitingMag = limitBelow(stars[kStarBudget].vMag);
      const long limit = thousandths(selected.limitingMag);
      std::erase_if(stars, [limit](const FrameStar& s) { return thousandths(s.vMag) > limit; });
    }
  }
  std::sort(selected.stars.begin(), selected.stars.end(), [](const FrameStar& a, const FrameStar& b) {
    if (a.vMag != b.vMag) return a.vMag > b.vMag;
    if (a.hip != b.hip) return a.hip < b.hip;
    return std::tie(a.tyc.region, a.tyc.number, a.tyc.component) <
           std::tie(b.tyc.region, b.tyc.number, b.tyc.component);
  });
  return selected;
}

FrameDsos dsosInFrame(const ChartFrame& frame, std::optional<double> limitingMag,
                      const sky::SkyCatalogues& catalogues) {
  const sky::SkyCap cap = frameCap(frame);
  const bool given = limitingMag && !std::isnan(*limitingMag);
  FrameDsos selected{given ? std::clamp(*limitingMag, -2.0, kMaxDsoMag) : kMaxDsoMag, {}};
  const bool withUnranked = frame.fieldDeg <= kUnrankedDsoFieldDeg;
  const double smallestArcmin = frame.fieldDeg * 1.2;
  std::vector<FrameDso> ranked, unranked;
  // With the objects of no brightness, every object (a dark nebula's
  // opacity class is no magnitude to cut at).
  const double query = withUnranked ? std::numeric_limits<double>::infinity() : selected.limitingMag;
  for (const sky::DeepSkyObject& object : catalogues.objectsInCap(cap, query, withUnranked)) {
    const bool bright = sky::hasBrightness(object);
    if (!bright && !(withUnranked && object.majorArcmin >= smallestArcmin)) continue;
    const double ra = object.raJ2000Deg * kDeg, dec = object.decJ2000Deg * kDeg;
    const auto q = projectStereographic(frame.centre, ra, dec);
    if (!q) continue;
    const Pixel at = pixelOfPlane(frame, *q);
    if (!frame.contains(at.x, at.y)) continue;
    const double perArcmin = pixelsPerRadianAt(frame, *q) * kDeg / 60;
    const double minor = object.minorArcmin > 0 ? object.minorArcmin : object.majorArcmin;
    (bright ? ranked : unranked).push_back({object, at, object.majorArcmin * perArcmin, minor * perArcmin});
  }
  std::sort(ranked.begin(), ranked.end(), [](const FrameDso& a, const FrameDso& b) {
    return *a.object.magnitude != *b.object.magnitude ? *a.object.magnitude < *b.object.magnitude
                                                      : a.object.designation < b.object.designation;
  });
  if (!given && ranked.size() > kDsoBudget) selected.limitingMag = limitBelow(*ranked[kDsoBudget].object.magnitude);
  // The table's figures are floats: the limit compared in hundredths.
  const long limit = hundredths(selected.limitingMag);
  std::erase_if(ranked, [limit](const FrameDso& d) { return hundredths(*d.object.magnitude) > limit; });
  selected.objects = std::move(ranked);
  selected.objects.insert(selected.objects.end(), unranked.begin(), unranked.end());
  return selected;
}

namespace {

// The Milky Way's rings are drawn in the plane with their far parts on a
// circle of this radius (units of X: 2 tan(127 deg / 2)), beyond any frame.
constexpr double kFarRadius = 4.0;

// Whether a point lies inside a closed ring of plane points by the
// even-odd rule (a ray toward +x).
bool insideRing(const std::vector<PlanePoint>& ring, PlanePoint p) {
  bool inside = false;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const PlanePoint& a = ring[i];
    const PlanePoint& b = ring[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

// A ring of the outline in the plane: each point projected, those beyond
// kFarRadius moved onto that circle along their direction, with points
// added along the circle where two in a row lie more than 5 deg apart on it
// (the shorter way round). Points that cannot be projected (the centre's
// antipode) are left out.
std::vector<PlanePoint> planeRing(const StereographicCentre& centre, const sky::MilkyWayRing& ring) {
  std::vector<PlanePoint> plane;
  plane.reserve(ring.points.size());
  const auto onCircle = [](PlanePoint p) {
    const double r = std::hypot(p.x, p.y);
    return r > kFarRadius ? PlanePoint{p.x / r * kFarRadius, p.y / r * kFarRadius} : p;
  };
  for (const sky::SkyPoint& point : ring.points) {
    const auto q = projectStereographic(centre, point.raJ2000Deg * kDeg, point.decJ2000Deg * kDeg);
    if (!q) continue;
    const PlanePoint p = onCircle(*q);
    if (!plane.empty()) {
      const PlanePoint last = plane.back();
      const double rLast = std::hypot(last.x, last.y), r = std::hypot(p.x, p.y);
      if (rLast > kFarRadius * 0.999 && r > kFarRadius * 0.999) {
        const double from = std::atan2(last.y, last.x);
        double turn = std::atan2(p.y, p.x) - from;
        turn = std::remainder(turn, 2 * kPi);
        const int steps = static_cast<int>(std::fabs(turn) / (5 * kDeg));
        for (int k = 1; k <= steps; ++k) {
          const double a = from + turn * k / (steps + 1);
          plane.push_back({kFarRadius * std::cos(a), kFarRadius * std::sin(a)});
        }
      }
    }
    plane.push_back(p);
  }
  return plane;
}

}  // namespace

std::vector<MilkyWayLevel> milkyWayInFrame(const ChartFrame& frame) {
  std::vector<MilkyWayLevel> levels;
  if (frame.fieldDeg < kMilkyWayFieldDeg) return levels;
  // The galactic pole on the frame's side of the sky: outside every level.
  double northRa = 0.0, northDec = 0.0;  // the north galactic pole, ICRS
  eraG2icrs(0.0, kPi / 2, &northRa, &northDec);
  const bool north = eraSeps(frame.centre.raRad, frame.centre.decRad, northRa, northDec) <= kPi / 2;
  const double poleRa = north ? northRa : northRa + kPi;
  const double poleDec = north ? northDec : -northDec;
  const PlanePoint pole = *projectStereographic(frame.centre, poleRa, poleDec);
  const PlanePoint centre{0, 0};
  const Box near{frame.box.left - 2, frame.box.top - 2, frame.box.right + 2, frame.box.bottom + 2};
  const Box thinNear{frame.box.left - 20, frame.box.top - 20, frame.box.right + 20, frame.box.bottom + 20};
  const auto inBox = [](const Box& b, Pixel p) { return p.x >= b.left && p.x <= b.right && p.y >= b.top && p.y <= b.bottom; };
  const std::span<const sky::MilkyWayRing> rings = sky::milkyWay();
  for (std::size_t first = 0; first < rings.size();) {
    const int level = rings[first].level;
    std::size_t end = first;
    while (end < rings.size() && rings[end].level == level) ++end;
    MilkyWayLevel drawn{level, {}};
    // The parity the rings left out give the frame, and that all give the pole.
    bool flip = false;
    for (std::size_t r = first; r < end; ++r) {
      const std::vector<PlanePoint> ring = planeRing(frame.centre, rings[r]);
      if (ring.size() < 3) continue;
      if (insideRing(ring, pole)) flip = !flip;
      Box bounds{1e300, 1e300, -1e300, -1e300};
      std::vector<Pixel> pixels;
      pixels.reserve(ring.size());
      for (const PlanePoint& p : ring) {
        const Pixel at = pixelOfPlane(frame, p);
        bounds = {std::min(bounds.left, at.x), std::min(bounds.top, at.y), std::max(bounds.right, at.x),
                  std::max(bounds.bottom, at.y)};
        pixels.push_back(at);
      }
      if (!overlaps(bounds, near)) {
        if (insideRing(ring, centre)) flip = !flip;
        continue;
      }
      drawn.rings.starts.push_back(drawn.rings.points.size());
      Pixel last = pixels.front();
      drawn.rings.points.push_back(last);
      for (const Pixel& at : pixels) {
        const double gap = inBox(thinNear, at) || inBox(thinNear, last) ? 0.6 : 6.0;
        if (std::hypot(at.x - last.x, at.y - last.y) < gap) continue;
        drawn.rings.points.push_back(at);
        last = at;
      }
    }
    if (flip) {
      drawn.rings.starts.push_back(drawn.rings.points.size());
      for (int k = 0; k < 72; ++k) {
        const double a = k * 5 * kDeg;
        drawn.rings.points.push_back(pixelOfPlane(frame, {kFarRadius * std::cos(a), kFarRadius * std::sin(a)}));
      }
    }
    if (!drawn.rings.starts.empty()) levels.push_back(std::move(drawn));
    first = end;
  }
  return levels;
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
  const sky::SkyCap cap = frameCap(frame);
  const double fine = std::min(1.0, frame.fieldDeg / 60) * kDeg;
  for (const auto& s : sky::constellationLines()) {
    const double ra1 = s.ra1J2000Deg * kDeg, dec1 = s.dec1J2000Deg * kDeg;
    const double ra2 = s.ra2J2000Deg * kDeg, dec2 = s.dec2J2000Deg * kDeg;
    // Only segments that come within the cap (tested in 1 deg steps, with
    // the step to spare) are drawn finely.
    bool near = false;
    greatCircle(ra1, dec1, ra2, dec2, 1.0 * kDeg, [&](double ra, double dec, bool) {
      near = near || eraSeps(cap.raJ2000Rad, cap.decJ2000Rad, ra, dec) <= cap.radiusRad + 1.0 * kDeg;
    });
    if (!near) continue;
    greatCircle(ra1, dec1, ra2, dec2, fine, [&](double ra, double dec, bool first) {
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
  const double dec0 = frame.centre.decRad / kDeg, ra0 = frame.centre.raRad / kDeg;
  // The part of the sky the lines are drawn in: the frame's cap and a tenth.
  const double reach = std::min(frameReachRad(frame) / kDeg * 1.1 + 1e-3, 180.0);
  const bool holdsPole = dec0 + reach >= 90 || dec0 - reach <= -90;
  double wantedRa = frame.fieldDeg / 7 / std::max(std::cos(frame.centre.decRad), 0.25);
  if (holdsPole) wantedRa = std::max(wantedRa, 30.0);
  grid.raStepDeg = chooseStep(wantedRa, {0.25, 0.5, 1.25, 2.5, 5, 7.5, 15, 30, 45, 60, 90});
  grid.decStepDeg = chooseStep(std::max(frame.fieldDeg, frame.fieldHeightDeg) / 8,
                               {1.0 / 12, 1.0 / 6, 0.25, 0.5, 1, 2, 5, 10, 15, 20, 30});
  const double sampleDeg = std::min(0.5, frame.fieldDeg / 120);
  const double cosReach = std::cos(reach * kDeg);
  const double sinDec0 = std::sin(frame.centre.decRad), cosDec0 = std::cos(frame.centre.decRad);
  // The meridians whose RA the cap reaches, from RA 0 up.
  const double raHalf =
      holdsPole || reach >= 90 ? 180.0 : std::asin(std::min(1.0, std::sin(reach * kDeg) / cosDec0)) / kDeg;
  const double limit = 90 - std::min(grid.decStepDeg, 10.0);  // stop short of the poles
  const double decLow = std::max(-limit, dec0 - reach), decHigh = std::min(limit, dec0 + reach);
  const auto steps = static_cast<long>(std::llround(360.0 / grid.raStepDeg));
  for (long k = 0; k < steps; ++k) {
    const double ra = static_cast<double>(k) * grid.raStepDeg;
    if (raHalf < 180 && std::fabs(std::remainder(ra - ra0, 360.0)) > raHalf) continue;
    if (decLow > decHigh) break;
    GridLine line{true, ra, {}};
    const auto count = static_cast<long>(std::ceil((decHigh - decLow) / sampleDeg));
    line.points.reserve(static_cast<std::size_t>(count) + 1);
    for (long i = 0; i <= count; ++i) {
      const double dec = decLow + (decHigh - decLow) * static_cast<double>(i) / static_cast<double>(std::max(count, 1L));
      line.points.push_back(pixelOf(frame, ra * kDeg, dec * kDeg));
    }
    grid.lines.push_back(std::move(line));
  }
  // The parallels the cap reaches, each over the RA it spans there.
  const long toPole = std::lround(90 / grid.decStepDeg);
  for (long k = 1 - toPole; k < toPole; ++k) {
    const double dec = static_cast<double>(k) * grid.decStepDeg;
    if (dec < dec0 - reach || dec > dec0 + reach) continue;
    const double sinDec = std::sin(dec * kDeg), cosDec = std::cos(dec * kDeg);
    // Centred on a pole, every parallel the cap reaches is whole.
    const double across = cosDec * cosDec0;
    const double cosHalf = across > 1e-12 ? (cosReach - sinDec * sinDec0) / across : -2.0;
    if (cosHalf >= 1) continue;  // the parallel passes outside the cap
    const double half = !(cosHalf > -1) ? 180.0 : std::acos(cosHalf) / kDeg;
    GridLine line{false, dec, {}};
    const double stepRa = sampleDeg / std::max(cosDec, 1e-3);
    const auto count = std::clamp(static_cast<long>(std::ceil(2 * half / stepRa)), 1L, 4000L);
    line.points.reserve(static_cast<std::size_t>(count) + 1);
    for (long i = 0; i <= count; ++i) {
      const double ra = ra0 - half + 2 * half * static_cast<double>(i) / static_cast<double>(count);
      line.points.push_back(pixelOf(frame, ra * kDeg, dec * kDeg));
    }
    grid.lines.push_back(std::move(line));
  }
  RunsNearFrame meridians(frame, 40, grid.meridianRuns), parallels(frame, 40, grid.parallelRuns);
  for (const GridLine& line : grid.lines) {
    if (line.points.empty()) continue;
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

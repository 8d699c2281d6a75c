#include "skydata/region_index.h"

#include <array>
#include <cmath>
#include <numbers>

namespace cometpos::sky::region_index {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegToRad = kPi / 180.0;
// The cells are chosen with this much to spare (0.02"), so that rounding
// never leaves out one whose edge the cap only touches; every entry is then
// tested exactly.
constexpr double kCellMargin = 1e-7;

double haversine(double angle) {
  const double s = std::sin(angle / 2);
  return s * s;
}

// The largest difference of RA from the centre among the cap's points with
// Dec in [decLow, decHigh] (radians), with the margin; pi or more when the cap
// holds a whole circle of Dec there. The edge of the cap at Dec d lies at
// hav(dRA) = (hav r - hav(d - dec0)) / (cos dec0 cos d), widest at
// sin d = sin dec0 / cos r when the cap holds no pole, else at the band's edge
// nearest the pole it holds.
double raHalfWidth(const PreparedCap& cap, double decLow, double decHigh) {
  const double cosRadius = std::cos(cap.radius);
  if (cosRadius <= 0) return kPi;
  const double sinDec = std::sin(cap.dec);
  const double widest = std::abs(sinDec) < cosRadius ? std::clamp(std::asin(sinDec / cosRadius), decLow, decHigh)
                        : sinDec > 0                 ? decHigh
                                                     : decLow;
  const double x = (cap.haversineRadius - haversine(widest - cap.dec)) / (cap.cosDec * std::cos(widest));
  if (!(x < 1)) return kPi;  // also a pole on the band's edge (0 / 0, x / 0)
  return 2 * std::asin(std::sqrt(std::max(x, 0.0))) + kCellMargin;
}

}  // namespace

std::vector<std::uint32_t> zoneFirstCells() {
  std::vector<std::uint32_t> first{0};
  for (int z = 0; z < kZoneCount; ++z) {
    const double middleDeg = -90.0 + (z + 0.5) * kZoneHeightDeg;
    const double bins = std::round(360.0 * std::cos(middleDeg * kDegToRad) / kZoneHeightDeg);
    first.push_back(first.back() + static_cast<std::uint32_t>(std::max(1.0, bins)));
  }
  return first;
}

std::pair<std::int32_t, std::int32_t> scaledPlace(double raDeg, double decDeg, double unitsPerDeg) {
  auto ra = static_cast<std::int64_t>(std::llround(raDeg * unitsPerDeg));
  const auto full = static_cast<std::int64_t>(std::llround(360 * unitsPerDeg));
  if (ra >= full) ra -= full;
  return {static_cast<std::int32_t>(ra), static_cast<std::int32_t>(std::llround(decDeg * unitsPerDeg))};
}

std::uint32_t cellOf(std::span<const std::uint32_t> first, std::int64_t ra, std::int64_t dec,
                     std::int64_t unitsPerDeg) {
  const std::int64_t zone =
      std::min<std::int64_t>(kZoneCount - 1, (dec + 90 * unitsPerDeg) / (kZoneHeightDeg * unitsPerDeg));
  const auto z = static_cast<std::size_t>(zone);
  const std::int64_t bins = first[z + 1] - first[z];
  const std::int64_t bin = std::min<std::int64_t>(bins - 1, ra * bins / (360 * unitsPerDeg));
  return first[z] + static_cast<std::uint32_t>(bin);
}

bool PreparedCap::contains(double raRad, double decRad) const {
  if (wholeSky) return true;
  return haversine(decRad - dec) + cosDec * std::cos(decRad) * haversine(raRad - ra) <= haversineRadius;
}

std::optional<PreparedCap> prepare(const SkyCap& cap) {
  if (!std::isfinite(cap.raJ2000Rad) || !std::isfinite(cap.decJ2000Rad) || !std::isfinite(cap.radiusRad) ||
      std::abs(cap.decJ2000Rad) > kPi / 2 || cap.radiusRad < 0) {
    return std::nullopt;
  }
  double ra = std::fmod(cap.raJ2000Rad, 2 * kPi);
  if (ra < 0) ra += 2 * kPi;
  return PreparedCap{ra, cap.decJ2000Rad, std::cos(cap.decJ2000Rad), cap.radiusRad, haversine(cap.radiusRad),
                     cap.radiusRad >= kPi};
}

std::vector<CellRange> cellsOverlapping(const PreparedCap& cap, std::span<const std::uint32_t> first) {
  std::vector<CellRange> ranges;
  if (cap.wholeSky) {
    ranges.push_back({0, first.back()});
    return ranges;
  }
  const double height = kZoneHeightDeg * kDegToRad;
  const auto zoneOf = [&](double dec) {
    return std::clamp(static_cast<int>(std::floor((dec + kPi / 2) / height)), 0, kZoneCount - 1);
  };
  const int lowest = zoneOf(cap.dec - cap.radius - kCellMargin);
  const int highest = zoneOf(cap.dec + cap.radius + kCellMargin);
  for (int z = lowest; z <= highest; ++z) {
    const auto zone = static_cast<std::size_t>(z);
    const std::uint32_t begin = first[zone], end = first[zone + 1];
    const auto bins = static_cast<long long>(end - begin);
    const double decLow = -kPi / 2 + z * height;
    const double halfWidth = raHalfWidth(cap, decLow, decLow + height);
    const double binWidth = 2 * kPi / static_cast<double>(bins);
    const auto lowBin = static_cast<long long>(std::floor((cap.ra - halfWidth) / binWidth));
    const auto highBin = static_cast<long long>(std::floor((cap.ra + halfWidth) / binWidth));
    if (halfWidth >= kPi || highBin - lowBin + 1 >= bins) {
      ranges.push_back({begin, end});
      continue;
    }
    const auto low = static_cast<std::uint32_t>(((lowBin % bins) + bins) % bins);
    const auto high = static_cast<std::uint32_t>(((highBin % bins) + bins) % bins);
    if (low <= high) {
      ranges.push_back({begin + low, begin + high + 1});
    } else {
      ranges.push_back({begin + low, end});
      ranges.push_back({begin, begin + high + 1});
    }
  }
  return ranges;
}

SkyCap boundingCap(std::span<const std::pair<double, double>> pointsDeg) {
  std::vector<std::array<double, 3>> unit;
  double sx = 0, sy = 0, sz = 0;
  for (const auto& [ra, dec] : pointsDeg) {
    unit.push_back({std::cos(dec * kDegToRad) * std::cos(ra * kDegToRad),
                    std::cos(dec * kDegToRad) * std::sin(ra * kDegToRad), std::sin(dec * kDegToRad)});
    sx += unit.back()[0];
    sy += unit.back()[1];
    sz += unit.back()[2];
  }
  const double length = std::sqrt(sx * sx + sy * sy + sz * sz);
  if (length < 1e-6 * static_cast<double>(unit.size())) return {0, 90 * kDegToRad, kPi};  // the whole sky
  double minDot = 1;
  for (const auto& u : unit) minDot = std::min(minDot, (u[0] * sx + u[1] * sy + u[2] * sz) / length);
  double ra = std::atan2(sy, sx);
  if (ra < 0) ra += 2 * kPi;
  return {ra, std::asin(std::clamp(sz / length, -1.0, 1.0)), std::acos(std::clamp(minDot, -1.0, 1.0)) + 1e-6};
}

}  // namespace cometpos::sky::region_index

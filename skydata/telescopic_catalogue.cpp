// The telescopic catalogues read by region: the cells of the index that a
// cap overlaps (skydata/telescopic_tables.h), then each cell's entries from
// the brightest down to the magnitude limit, each tested against the cap.
#include "skydata/telescopic_catalogue.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "skydata/telescopic_tables.h"

namespace cometpos::sky {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegToRad = kPi / 180.0;
constexpr double kE4ToRad = kDegToRad * 1e-4;
constexpr double kE6ToRad = kDegToRad * 1e-6;
// The cells are chosen with this much to spare (0.02"), so that rounding
// never leaves out one whose edge the cap only touches; every entry is then
// tested exactly.
constexpr double kCellMargin = 1e-7;

double haversine(double angle) {
  const double s = std::sin(angle / 2);
  return s * s;
}

// A cap made ready for many tests.
struct PreparedCap {
  double ra, dec, cosDec;  // centre, radians, ra in [0, 2 pi)
  double radius;
  double haversineRadius;
  bool wholeSky;

  // By the haversine of the separation, hav(d) = hav(dDec) + cos dec1 cos
  // dec2 hav(dRA): well conditioned for small and large caps alike.
  bool contains(double raRad, double decRad) const {
    if (wholeSky) return true;
    return haversine(decRad - dec) + cosDec * std::cos(decRad) * haversine(raRad - ra) <= haversineRadius;
  }
};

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

bool isPlace(double raRad, double decRad) {
  return std::isfinite(raRad) && std::isfinite(decRad) && std::abs(decRad) <= kPi / 2;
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

struct CellRange {
  std::uint32_t begin, end;
};

// The cells that may hold places of the cap, as ranges of cell numbers: the
// zones its Dec range overlaps, and in each the bins of RA its widest extent
// there overlaps, across 0h when it does.
std::vector<CellRange> cellsOverlapping(const PreparedCap& cap) {
  const auto first = tables::zoneFirstCell();
  std::vector<CellRange> ranges;
  if (cap.wholeSky) {
    ranges.push_back({0, first.back()});
    return ranges;
  }
  const double height = tables::kZoneHeightDeg * kDegToRad;
  const auto zoneOf = [&](double dec) {
    return std::clamp(static_cast<int>(std::floor((dec + kPi / 2) / height)), 0, tables::kZoneCount - 1);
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

HipparcosStar starAt(std::size_t i) {
  return {tables::starHip()[i], tables::starRaE4()[i] / 1e4, tables::starDecE4()[i] / 1e4,
          tables::starMagE2()[i] / 100.0};
}

DeepSkyObject dsoAt(std::size_t i) {
  const tables::PackedDso& d = tables::dsos()[i];
  const std::string_view text = tables::dsoText();
  const std::string_view designation = text.substr(d.text, d.designationLength);
  return {designation,
          d.idLength == 0 ? designation : text.substr(d.text + d.designationLength, d.idLength),
          static_cast<DsoType>(d.type),
          d.raE6 / 1e6,
          d.decE6 / 1e6,
          d.hasMagnitude ? std::optional<double>(d.magnitude) : std::nullopt,
          d.majorArcmin,
          d.minorArcmin};
}

constexpr std::string_view kDsoTypeNames[] = {
    "galaxy",         "spiral galaxy",    "lenticular galaxy", "elliptical galaxy", "irregular galaxy",
    "dwarf spheroidal galaxy", "galaxy cluster", "open cluster", "globular cluster", "planetary nebula",
    "bright nebula",  "emission nebula",  "reflection nebula", "star-forming region", "dark nebula",
    "supernova remnant"};
static_assert(std::size(kDsoTypeNames) == kDsoTypeCount && std::size(tables::kDsoTypeCodes) == kDsoTypeCount);

}  // namespace

bool capContains(const SkyCap& cap, double raJ2000Rad, double decJ2000Rad) {
  const auto prepared = prepare(cap);
  return prepared && isPlace(raJ2000Rad, decJ2000Rad) && prepared->contains(raJ2000Rad, decJ2000Rad);
}

std::vector<HipparcosStar> starsInCap(const SkyCap& cap, double magLimit) {
  std::vector<HipparcosStar> found;
  const auto prepared = prepare(cap);
  if (!prepared || std::isnan(magLimit)) return found;
  const auto start = tables::starCellStart();
  const auto ra = tables::starRaE4();
  const auto dec = tables::starDecE4();
  const auto mag = tables::starMagE2();
  for (const CellRange& cells : cellsOverlapping(*prepared)) {
    for (std::uint32_t c = cells.begin; c < cells.end; ++c) {
      for (std::uint32_t i = start[c]; i < start[c + 1] && mag[i] / 100.0 <= magLimit; ++i) {
        if (prepared->contains(ra[i] * kE4ToRad, dec[i] * kE4ToRad)) found.push_back(starAt(i));
      }
    }
  }
  return found;
}

std::size_t hipparcosStarCount() { return tables::starHip().size(); }

HipparcosStar hipparcosStar(std::size_t index) { return starAt(index); }

std::optional<HipparcosStar> findHipparcosStar(int hip) {
  const auto hips = tables::starHip();
  const auto it = std::find(hips.begin(), hips.end(), hip);
  if (it == hips.end()) return std::nullopt;
  return starAt(static_cast<std::size_t>(it - hips.begin()));
}

const StarName* starName(int hip) {
  const auto names = starNames();
  const auto it = std::lower_bound(names.begin(), names.end(), hip,
                                   [](const StarName& name, int value) { return name.hip < value; });
  return it != names.end() && it->hip == hip ? &*it : nullptr;
}

std::string_view dsoTypeCode(DsoType type) {
  const auto i = static_cast<std::size_t>(type);
  return i < std::size(tables::kDsoTypeCodes) ? tables::kDsoTypeCodes[i] : std::string_view{};
}

std::string_view dsoTypeName(DsoType type) {
  const auto i = static_cast<std::size_t>(type);
  return i < std::size(kDsoTypeNames) ? kDsoTypeNames[i] : std::string_view{};
}

bool isGalaxy(DsoType type) { return type <= DsoType::dwarfSpheroidalGalaxy; }

std::vector<DeepSkyObject> dsosInCap(const SkyCap& cap, double magLimit, bool withoutMagnitude) {
  std::vector<DeepSkyObject> found;
  const auto prepared = prepare(cap);
  if (!prepared || std::isnan(magLimit)) return found;
  const auto start = tables::dsoCellStart();
  const auto dsos = tables::dsos();
  for (const CellRange& cells : cellsOverlapping(*prepared)) {
    for (std::uint32_t c = cells.begin; c < cells.end; ++c) {
      for (std::uint32_t i = start[c]; i < start[c + 1]; ++i) {
        const tables::PackedDso& d = dsos[i];
        if (d.hasMagnitude && static_cast<double>(d.magnitude) > magLimit) {
          if (!withoutMagnitude) break;  // the rest of the cell is fainter or without
          continue;
        }
        if (!d.hasMagnitude && !withoutMagnitude) break;
        if (prepared->contains(d.raE6 * kE6ToRad, d.decE6 * kE6ToRad)) found.push_back(dsoAt(i));
      }
    }
  }
  return found;
}

std::size_t deepSkyObjectCount() { return tables::dsos().size(); }

DeepSkyObject deepSkyObject(std::size_t index) { return dsoAt(index); }

std::optional<DeepSkyObject> findDeepSkyObject(std::string_view designation) {
  std::optional<DeepSkyObject> best;
  for (std::size_t i = 0; i < tables::dsos().size(); ++i) {
    const DeepSkyObject object = dsoAt(i);
    if (object.designation != designation) continue;
    if (!best || (object.magnitude && (!best->magnitude || *object.magnitude < *best->magnitude))) best = object;
  }
  return best;
}

}  // namespace cometpos::sky

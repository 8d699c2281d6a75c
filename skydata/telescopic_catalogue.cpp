// The telescopic catalogues read by region: the cells of the index that a
// cap overlaps (skydata/region_index.h), then each cell's entries from the
// brightest down to the magnitude limit, each tested against the cap.
#include "skydata/telescopic_catalogue.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "skydata/region_index.h"
#include "skydata/telescopic_tables.h"

namespace cometpos::sky {
namespace {

using region_index::CellRange;
using region_index::PreparedCap;
using region_index::prepare;

constexpr double kPi = std::numbers::pi;
constexpr double kDegToRad = kPi / 180.0;
// The tables hold places as integers in units of 1e-4 degree (stars) and 1e-6 degree (deep-sky
// objects), so one product turns a stored value into radians: 1800000 in the star table is 180
// degrees, or pi.
constexpr double kE4ToRad = kDegToRad * 1e-4;
constexpr double kE6ToRad = kDegToRad * 1e-6;

bool isPlace(double raRad, double decRad) {
  return std::isfinite(raRad) && std::isfinite(decRad) && std::abs(decRad) <= kPi / 2;
}

// The cells of the compiled tables that may hold places of the cap.
std::vector<CellRange> cellsOverlapping(const PreparedCap& cap) {
  return region_index::cellsOverlapping(cap, tables::zoneFirstCell());
}

HipparcosStar starAt(std::size_t i) {
  return {tables::starHip()[i], tables::starRaE4()[i] / 1e4, tables::starDecE4()[i] / 1e4,
          tables::starMagE2()[i] / 100.0};
}

// The designation and the identifier lie end to end in one shared text: for "M 31NGC 224", lengths
// 4 and 7 give "M 31" and "NGC 224". An idLength of 0 means the identifier equals the designation.
// Both are views into that text, not copies.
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
// This checks the counts only. The names are indexed by the enumerator's value, so their order
// must follow DsoType too.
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
      // Within a cell magnitudes only grow, so the first star beyond the limit ends that cell and
      // the scan moves to the next. The division is the one starAt makes, so the cut agrees with
      // the vMag returned: a stored 650 is 6.5 and passes a limit of 6.5.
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
  // The table is in cell order, not by number, so a binary search would not work here.
  const auto it = std::find(hips.begin(), hips.end(), hip);
  if (it == hips.end()) return std::nullopt;
  return starAt(static_cast<std::size_t>(it - hips.begin()));
}

const StarName* starName(int hip) {
  const auto names = starNames();
  // The binary search relies on starNames() being in HIP order. It stops at the first number not
  // below hip, which may belong to another star, hence the equality test after it.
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
        // With a limit of 10 and a cell holding 8.2, 11.0 and one object without a magnitude, the
        // scan ends at 11.0 unless withoutMagnitude is set. Then 11.0 is only skipped, because the
        // object without a magnitude comes after it.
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
    // An object without a magnitude is kept only until one with a magnitude turns up, and equal
    // magnitudes keep the earlier entry. Magnitudes of none, 6.0 and 5.8 end with 5.8.
    if (!best || (object.magnitude && (!best->magnitude || *object.magnitude < *best->magnitude))) best = object;
  }
  return best;
}

}  // namespace cometpos::sky

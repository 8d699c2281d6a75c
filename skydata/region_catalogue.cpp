/*
 * Gathers star and deep-sky data for a patch of sky behind one interface. SkyCatalogues walks its
 * list of StarCatalogue pointers and appends, sums, takes the maximum or searches, while deep-sky
 * queries bypass that list. The built-in set holds one star catalogue, an adapter over the
 * Hipparcos table.
 */
#include "skydata/region_catalogue.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace cometpos::sky {
namespace {

class HipparcosCatalogue final : public StarCatalogue {
 public:
  CatalogueId id() const override { return CatalogueId::hipparcos; }

  void starsInCap(const SkyCap& cap, double magLimit, std::vector<RegionStar>& into) const override {
    // The sky:: qualifier is required: inside this class the bare name finds the member function,
    // which hides the free one.
    for (const HipparcosStar& s : sky::starsInCap(cap, magLimit)) {
      into.push_back({CatalogueId::hipparcos, s.hip, {}, s.raJ2000Deg, s.decJ2000Deg, 0, 0, s.vMag});
    }
  }

  std::size_t countToStep(int k) const override {
    // Built once, on the first call, by scanning the whole table; later calls only index it.
    static const std::array<std::size_t, kStarCountSteps> counts = [] {
      std::array<std::size_t, kStarCountSteps> c{};
      for (std::size_t i = 0; i < hipparcosStarCount(); ++i) {
        ++c[static_cast<std::size_t>(starCountStepOf(hipparcosStar(i).vMag))];
      }
      // Turns per-step counts into running totals: 2, 3, 5 becomes 2, 5, 10, so k = 1 yields 5.
      for (std::size_t j = 1; j < c.size(); ++j) c[j] += c[j - 1];
      return c;
    }();
    // A negative k reads step 0, and a k past the end reads the full total.
    return counts[static_cast<std::size_t>(std::clamp(k, 0, kStarCountSteps - 1))];
  }

  double largestProperMotionMasYr() const override { return 0; }
};

}  // namespace

const StarCatalogue& hipparcosCatalogue() {
  static const HipparcosCatalogue catalogue;
  return catalogue;
}

std::vector<RegionStar> SkyCatalogues::starsInCap(const SkyCap& cap, double magLimit) const {
  std::vector<RegionStar> found;
  // Results follow list order, and a star present in two catalogues is returned twice.
  for (const StarCatalogue* catalogue : stars) catalogue->starsInCap(cap, magLimit, found);
  return found;
}

std::vector<DeepSkyObject> SkyCatalogues::objectsInCap(const SkyCap& cap, double magLimit,
                                                       bool withoutMagnitude) const {
  return dsosInCap(cap, magLimit, withoutMagnitude);
}

std::size_t SkyCatalogues::countToStep(int k) const {
  std::size_t count = 0;
  for (const StarCatalogue* catalogue : stars) count += catalogue->countToStep(k);
  return count;
}

double SkyCatalogues::largestProperMotionMasYr() const {
  // Starting at zero makes an empty list report 0.
  double largest = 0;
  for (const StarCatalogue* catalogue : stars) largest = std::max(largest, catalogue->largestProperMotionMasYr());
  return largest;
}

bool SkyCatalogues::has(CatalogueId id) const {
  return std::any_of(stars.begin(), stars.end(), [id](const StarCatalogue* c) { return c->id() == id; });
}

const SkyCatalogues& builtInCatalogues() {
  // Stores a pointer, which stays valid because the catalogue is itself a function-local static.
  static const SkyCatalogues catalogues{{&hipparcosCatalogue()}};
  return catalogues;
}

}  // namespace cometpos::sky

// The region index's layout against itself: every place of a cap lies in
// one of the cells the query reads for it (the cell the generator stores
// the place in), whatever the cap (across 0h, over a pole, tiny, huge,
// places on its edge); the bounding cap of the Milky Way's rings.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "skydata/region_index.h"

namespace {

using namespace cometpos::sky;
constexpr double kDeg = std::numbers::pi / 180;

// The place at angular distance d (radians) from (ra0, dec0) towards
// position angle pa: RA, Dec in degrees, RA in [0, 360).
std::pair<double, double> placeFrom(double ra0, double dec0, double d, double pa) {
  const double dec = std::asin(std::sin(dec0) * std::cos(d) + std::cos(dec0) * std::sin(d) * std::cos(pa));
  double ra = ra0 + std::atan2(std::sin(pa) * std::sin(d) * std::cos(dec0),
                               std::cos(d) - std::sin(dec0) * std::sin(dec));
  ra = std::fmod(ra, 2 * std::numbers::pi);
  if (ra < 0) ra += 2 * std::numbers::pi;
  return {ra / kDeg, dec / kDeg};
}

TEST(RegionIndex, EveryPlaceOfACapLiesInTheCellsReadForIt) {
  const std::vector<std::uint32_t> first = region_index::zoneFirstCells();
  ASSERT_EQ(first.size(), static_cast<std::size_t>(region_index::kZoneCount + 1));
  struct Cap {
    double raDeg, decDeg, radiusDeg;
  };
  std::vector<Cap> caps = {{0, 0, 1},        {359.99, 10, 3}, {0.01, -30, 0.01}, {180, 89.9, 0.5},
                           {45, -89.99, 2},  {10, 88, 5},     {300, 0, 60},      {1, 1, 179},
                           {120, 45, 2e-6}, {270, -2, 2}};
  std::mt19937 random(38);
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  for (int i = 0; i < 200; ++i) {
    caps.push_back({360 * uniform(random), std::asin(2 * uniform(random) - 1) / kDeg,
                    1e-3 * std::pow(1e5, uniform(random))});  // 0.001 ... 100 degrees
  }
  for (const Cap& c : caps) {
    const auto prepared = region_index::prepare({c.raDeg * kDeg, c.decDeg * kDeg, c.radiusDeg * kDeg});
    ASSERT_TRUE(prepared);
    const std::vector<region_index::CellRange> ranges = region_index::cellsOverlapping(*prepared, first);
    for (const auto& r : ranges) {
      EXPECT_LT(r.begin, r.end);
      EXPECT_LE(r.end, first.back());
    }
    for (int k = 0; k < 400; ++k) {
      // A quarter of them on the edge.
      const double d = (k % 4 == 0 ? 1.0 : std::sqrt(uniform(random))) * c.radiusDeg * kDeg;
      const auto [ra, dec] = placeFrom(c.raDeg * kDeg, c.decDeg * kDeg, d, 2 * std::numbers::pi * uniform(random));
      const auto [raE6, decE6] = region_index::scaledPlace(ra, dec, 1e6);
      const std::uint32_t cell = region_index::cellOf(first, raE6, decE6, 1'000'000);
      bool read = false;
      for (const auto& r : ranges) read = read || (cell >= r.begin && cell < r.end);
      EXPECT_TRUE(read) << "cap " << c.raDeg << " " << c.decDeg << " " << c.radiusDeg << ", place " << ra << " "
                        << dec;
      if (!read) return;
    }
  }
}

// The cells of places on the layout's edges: a zone's lower edge is its
// own, +90 is the last zone's, a bin's lower edge its own, RA 360 is 0.
TEST(RegionIndex, CellsOfPlacesOnTheEdges) {
  const std::vector<std::uint32_t> first = region_index::zoneFirstCells();
  const auto cell = [&](double ra, double dec) {
    const auto [r, d] = region_index::scaledPlace(ra, dec, 1e4);
    return region_index::cellOf(first, r, d, 10'000);
  };
  const auto zoneOf = [&](std::uint32_t c) {
    std::size_t z = 0;
    while (first[z + 1] <= c) ++z;
    return z;
  };
  EXPECT_EQ(zoneOf(cell(10, -90)), 0u);
  EXPECT_EQ(zoneOf(cell(10, -88)), 1u);
  EXPECT_EQ(zoneOf(cell(10, -88.0001)), 0u);
  EXPECT_EQ(zoneOf(cell(10, 90)), static_cast<std::size_t>(region_index::kZoneCount - 1));
  EXPECT_EQ(cell(360, 0.5), cell(0, 0.5));
  EXPECT_EQ(cell(359.99995, 0.5), cell(0, 0.5));  // rounds to 360, which is 0
  EXPECT_EQ(cell(359.9999, 0.5), first[46] - 1);  // the last bin of zone 45
  // Zone 45 (Dec 0 to 2): 180 bins of 2 degrees.
  EXPECT_EQ(first[46] - first[45], 180u);
  EXPECT_EQ(cell(2, 0.5), first[45] + 1);
  EXPECT_EQ(cell(1.9999, 0.5), first[45]);
}

TEST(RegionIndex, BoundingCapHoldsTheRing) {
  // A ring of 5 degrees about (100, 20): the cap about its centre, that wide.
  std::vector<std::pair<double, double>> ring;
  for (int k = 0; k <= 72; ++k) ring.push_back(placeFrom(100 * kDeg, 20 * kDeg, 5 * kDeg, k * 5 * kDeg));
  const SkyCap cap = region_index::boundingCap(ring);
  EXPECT_NEAR(cap.raJ2000Rad / kDeg, 100, 1e-3);
  // The mean of its directions, the closing point (north) counted twice.
  EXPECT_NEAR(cap.decJ2000Rad / kDeg, 20, 0.1);
  EXPECT_NEAR(cap.radiusRad / kDeg, 5, 0.1);
  const auto prepared = region_index::prepare(cap);
  ASSERT_TRUE(prepared);
  for (const auto& [ra, dec] : ring) EXPECT_TRUE(prepared->contains(ra * kDeg, dec * kDeg)) << ra << " " << dec;
  // The equator all round has no mean direction: the whole sky.
  std::vector<std::pair<double, double>> equator;
  for (int k = 0; k < 36; ++k) equator.push_back({k * 10.0, 0});
  EXPECT_GE(region_index::boundingCap(equator).radiusRad, std::numbers::pi);
}

}  // namespace

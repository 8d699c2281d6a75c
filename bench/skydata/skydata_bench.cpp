// Time to select the stars and deep-sky objects of a chart's field from the
// compiled catalogues by region, with the number found (counter "found").
// The fields: 120 degrees wide to V 8 (a cap of radius 60 degrees, the
// inscribed circle, and 75, about the circle through a 120 x 80 degree
// frame's corners) and 2 degrees to V 10 (radius 1 and 1.5), in the Milky
// Way (Aquila) and far from it (Coma).
#include <benchmark/benchmark.h>

#include <numbers>

#include "skydata/telescopic_catalogue.h"

namespace {

namespace sky = cometpos::sky;

constexpr double kDeg = std::numbers::pi / 180.0;

// The query timed, with the number it finds.
template <class Query>
void timeSelection(benchmark::State& state, Query query) {
  std::size_t found = 0;
  for (auto _ : state) {
    const auto selected = query();
    found = selected.size();
    benchmark::DoNotOptimize(selected.data());
  }
  state.counters["found"] = static_cast<double>(found);
}

void stars(benchmark::State& state, double raDeg, double decDeg, double radiusDeg, double magLimit) {
  const sky::SkyCap cap{raDeg * kDeg, decDeg * kDeg, radiusDeg * kDeg};
  timeSelection(state, [&] { return sky::starsInCap(cap, magLimit); });
}
BENCHMARK_CAPTURE(stars, field120_mag8_r60_aquila, 285, 5, 60, 8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(stars, field120_mag8_r75_aquila, 285, 5, 75, 8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(stars, field120_mag8_r75_coma, 190, 25, 75, 8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(stars, field120_mag8_r75_pole, 0, 90, 75, 8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(stars, field120_mag12_r75_aquila, 285, 5, 75, 12)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(stars, field2_mag10_r1_aquila, 285, 5, 1, 10)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(stars, field2_mag10_r1_5_aquila, 285, 5, 1.5, 10)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(stars, field2_mag10_r1_5_coma, 190, 25, 1.5, 10)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(stars, field0_5_mag12_r0_4_pole, 37.95, 89.26, 0.4, 12)->Unit(benchmark::kMicrosecond);

void dsos(benchmark::State& state, double raDeg, double decDeg, double radiusDeg, double magLimit) {
  const sky::SkyCap cap{raDeg * kDeg, decDeg * kDeg, radiusDeg * kDeg};
  timeSelection(state, [&] { return sky::dsosInCap(cap, magLimit, true); });
}
BENCHMARK_CAPTURE(dsos, field120_mag14_r75_coma, 190, 25, 75, 14)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(dsos, field120_mag10_r75_coma, 190, 25, 75, 10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(dsos, field2_mag14_r1_5_coma, 190, 25, 1.5, 14)->Unit(benchmark::kMicrosecond);

// The whole table without the index: what a chart pays projecting or testing
// every star (a scan with the same test).
void starsByScan(benchmark::State& state) {
  const sky::SkyCap cap{285 * kDeg, 5 * kDeg, 1.5 * kDeg};
  std::size_t found = 0;
  for (auto _ : state) {
    found = 0;
    for (std::size_t i = 0; i < sky::hipparcosStarCount(); ++i) {
      const auto s = sky::hipparcosStar(i);
      found += s.vMag <= 10 && sky::capContains(cap, s.raJ2000Deg * kDeg, s.decJ2000Deg * kDeg);
    }
    benchmark::DoNotOptimize(found);
  }
  state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(starsByScan)->Unit(benchmark::kMillisecond);

void milkyWayRingsInField(benchmark::State& state) {
  const sky::SkyCap field{285 * kDeg, 5 * kDeg, 20 * kDeg};
  std::size_t points = 0;
  for (auto _ : state) {
    points = 0;
    for (const auto& ring : sky::milkyWay()) {
      // Bounds overlap when their centres are closer than the radii's sum.
      const sky::SkyCap reach{field.raJ2000Rad, field.decJ2000Rad, field.radiusRad + ring.bound.radiusRad};
      if (sky::capContains(reach, ring.bound.raJ2000Rad, ring.bound.decJ2000Rad)) points += ring.points.size();
    }
    benchmark::DoNotOptimize(points);
  }
  state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(milkyWayRingsInField);

}  // namespace

BENCHMARK_MAIN();

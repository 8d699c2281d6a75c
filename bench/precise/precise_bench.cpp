// Rows per second of a precise ephemeris table: the orbit prepared once, then
// per row the Earth from the evaluator, the astrometric place with light
// time, the elongation and the total magnitude; the figures beyond the place.
//   build/bench/precise/precise_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include "precise/astrometric.h"
#include "precise/earth.h"
#include "precise/orbit.h"
#include "precise/sky_figures.h"

namespace cometpos::precise {
namespace {

// A Halley-like ellipse, a near-parabolic comet and 2I/Borisov's hyperbola.
const EclipticJ2000Elements kComets[] = {
    {{2446470.5, 0.959}, 0.587104, 0.967277, 111.8466, 58.1440, 162.2421},
    {{2460400.5, 0.25}, 0.79, 0.99995, 12.0, 255.0, 64.0},
    {{2458826.0, 0.0489}, 2.006548, 3.356476, 209.1244, 308.1481, 44.0526},
};

// args: comet index, step in minutes, rows per table.
void tableLoop(benchmark::State& state, bool interpolatedEarth) {
  const PreparedOrbit orbit = prepareOrbit(kComets[state.range(0)]);
  const double step = static_cast<double>(state.range(1)) / 1440.0;
  const int rows = static_cast<int>(state.range(2));
  const TwoPartJd start = kComets[state.range(0)].perihelionTt;
  double sink = 0.0;
  for (auto _ : state) {
    EarthEphemeris eph;  // a fresh table each time
    for (int k = 0; k < rows; ++k) {
      const TwoPartJd tt{start.jd1, start.jd2 - 30.0 + step * k};
      const EarthState earth = interpolatedEarth ? earthAt(eph, tt) : earthAt(tt);
      const ObserverState observer = geocentricObserver(earth);
      const auto place = astrometricPlace(orbit, tt, observer);
      if (!place) continue;
      sink += place->raRad + elongationDeg(*place, observer) +
              totalMagnitude(8.0, 4.0, place->deltaAu, place->rAu);
    }
    benchmark::DoNotOptimize(sink);
  }
  state.SetItemsProcessed(state.iterations() * rows);
}

void BM_PreciseTable(benchmark::State& state) { tableLoop(state, true); }
void BM_PreciseTableDirectEarth(benchmark::State& state) { tableLoop(state, false); }

// The place alone (light time included), the Earth fixed.
void BM_AstrometricPlaceOnly(benchmark::State& state) {
  const PreparedOrbit orbit = prepareOrbit(kComets[state.range(0)]);
  const TwoPartJd start = kComets[state.range(0)].perihelionTt;
  const ObserverState observer = geocentricObserver(earthAt(start));
  int k = 0;
  for (auto _ : state) {
    const TwoPartJd tt{start.jd1, start.jd2 - 30.0 + (k++ % 4096) / 24.0};
    benchmark::DoNotOptimize(astrometricPlace(orbit, tt, observer));
  }
  state.SetItemsProcessed(state.iterations());
}

// The figures beyond the place: phase angle, the tails' position angles,
// galactic coordinates and the range rates, for one place.
void BM_SkyFiguresOnly(benchmark::State& state) {
  const PreparedOrbit orbit = prepareOrbit(kComets[0]);
  const TwoPartJd start = kComets[0].perihelionTt;
  const ObserverState observer = geocentricObserver(earthAt(start));
  const auto place = astrometricPlace(orbit, start, observer);
  double sink = 0.0;
  for (auto _ : state) {
    const TailPositionAngles angles = tailPositionAngles(*place, observer);
    const GalacticPlace galactic = galacticPlace(*place);
    const RangeRates rates = rangeRates(*place, observer);
    sink += phaseAngleDeg(*place) + angles.antisolarDeg + angles.antiVelocityDeg + galactic.longitudeDeg +
            rates.deldotKmPerS;
    benchmark::DoNotOptimize(sink);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_EraEpv00(benchmark::State& state) {
  int k = 0;
  for (auto _ : state) benchmark::DoNotOptimize(earthAt(TwoPartJd{2451545.0, (k++ % 4096) * 0.37}));
  state.SetItemsProcessed(state.iterations());
}

// Hourly (a year), every ten minutes (a month) and daily (two years) tables.
BENCHMARK(BM_PreciseTable)
    ->ArgsProduct({{0, 1, 2}, {60}, {24 * 365}})
    ->ArgsProduct({{0}, {10}, {6 * 24 * 30}})
    ->ArgsProduct({{0, 1, 2}, {1440}, {730}});
BENCHMARK(BM_PreciseTableDirectEarth)->Args({0, 60, 24 * 365})->Args({0, 1440, 730});
BENCHMARK(BM_AstrometricPlaceOnly)->DenseRange(0, 2);
BENCHMARK(BM_SkyFiguresOnly);
BENCHMARK(BM_EraEpv00);

}  // namespace
}  // namespace cometpos::precise

BENCHMARK_MAIN();

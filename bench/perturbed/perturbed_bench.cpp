// The perturbed motion: what an integration from the epoch costs per day
// integrated (the night's list, one integration a comet, the planets'
// table shared), and a table's rows read from it, through the light time,
// against two-body motion.
//   build/bench/perturbed/perturbed_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>


#include "perturbed/motion.h"
#include "sky/sky.h"

namespace cometpos::perturbed {
namespace {

constexpr double kEpochJd = 2460680.5;  // 2025 January 1, 0h TT

// A Jupiter-family comet, 12P/Pons-Brooks (Halley type) and a long-period one.
const precise::EclipticJ2000Elements kComets[] = {
    {{2460800.5, 0.0}, 1.5, 0.55, 30.0, 80.0, 10.0},
    {{2460401.5, 20.1247}, 0.780788, 0.954566, 198.9883, 255.8559, 74.1918},
    {{2461000.5, 0.0}, 2.0, 0.999, 40.0, 120.0, 130.0},
};

// args: comet index, days integrated from the epoch (negative: backwards).
void BM_IntegrationFromTheEpoch(benchmark::State& state) {
  const precise::PreparedOrbit orbit = precise::prepareOrbit(kComets[state.range(0)]);
  const double days = static_cast<double>(state.range(1));
  const TwoPartJd epoch{kEpochJd, 0.0};
  const precise::StateVector start = *precise::heliocentricJ2000Equatorial(orbit, epoch);
  PlanetTable planets;
  PerturbedMotion warm = startMotion(epoch, start, ForceModel{}, planets);
  (void)motionAt(warm, TwoPartJd{kEpochJd, days});  // the planets' table filled once, as for a run's comets
  std::size_t segments = 0;
  for (auto _ : state) {
    PerturbedMotion motion = startMotion(epoch, start, ForceModel{}, planets);
    benchmark::DoNotOptimize(motionAt(motion, TwoPartJd{kEpochJd, days}));
    segments = motion.forward.segments.size() + motion.backward.segments.size();
  }
  state.counters["segments"] = static_cast<double>(segments);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(std::abs(days)));  // days integrated
}
BENCHMARK(BM_IntegrationFromTheEpoch)
    ->ArgsProduct({{0, 1, 2}, {100, -100, 1000}})
    ->Unit(benchmark::kMicrosecond);

// A geocentric table's rows one a minute, the place with light time, m1 and
// the elongation: args comet index, perturbed (1) or two-body (0).
void BM_TableRows(benchmark::State& state) {
  const precise::PreparedOrbit orbit = precise::prepareOrbit(kComets[state.range(0)]);
  MotionSettings motion;
  motion.perturbed = state.range(1) != 0;
  const sky::CometBody comet{sky::cometMotion(orbit, TwoPartJd{kEpochJd, 0.0}, motion), 8.0, 4.0};
  sky::Viewpoint view = sky::geocentricViewpoint();
  int k = 0;
  double sink = 0.0;
  for (auto _ : state) {
    const TwoPartJd tt{kEpochJd, 10.0 + (k++ % 100000) / 1440.0};
    const sky::SkyFrame frame = sky::skyFrameAt(view, instantFromTt(tt, 69.0));
    if (const std::optional<sky::CometPlace> place = sky::cometAt(frame, comet)) sink += place->place.raRad;
    benchmark::DoNotOptimize(sink);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TableRows)->ArgsProduct({{0, 1, 2}, {1, 0}});

}  // namespace
}  // namespace cometpos::perturbed

BENCHMARK_MAIN();

// Time to draw a year's daily track as a finder chart and a brightness
// graph, and the size of the documents (counters "bytes").
#include <benchmark/benchmark.h>

#include "skydata/sky_catalogue.h"
#include "tests/chart/sample_tracks.h"

namespace {

using namespace cometpos::chart;

// The chart of the track, timed, with its size.
void timeFinderChart(benchmark::State& state, const std::vector<TrackPoint>& track) {
  const ChartOptions options = samples::chartOptions();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string svg = finderChartSvg(track, options);
    bytes = svg.size();
    benchmark::DoNotOptimize(svg.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

void finderChartYear(benchmark::State& state) { timeFinderChart(state, samples::track(366, 40, -20, 60, 40)); }
BENCHMARK(finderChartYear)->Unit(benchmark::kMillisecond);

// The 120 degree field: the most stars.
void finderChartWideField(benchmark::State& state) { timeFinderChart(state, samples::track(366, 0, 0, 200, 0)); }
BENCHMARK(finderChartWideField)->Unit(benchmark::kMillisecond);

void brightnessGraphYear(benchmark::State& state) {
  const auto points = samples::graph(366);
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string svg = brightnessGraphSvg(points, GraphOptions{});
    bytes = svg.size();
    benchmark::DoNotOptimize(svg.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(brightnessGraphYear)->Unit(benchmark::kMillisecond);

void constellationOfPlace(benchmark::State& state) {
  double ra = 0.1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(cometpos::sky::constellationOf(ra, 0.3));
    ra += 0.001;
  }
}
BENCHMARK(constellationOfPlace);

}  // namespace

BENCHMARK_MAIN();

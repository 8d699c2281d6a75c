// Time to draw a year's daily track as a finder chart and a brightness
// graph, telescopic charts of a few days from 0.5 to 120 degrees wide, and
// the size of the documents (counters "bytes", and "stars").
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "skydata/sky_catalogue.h"
#include "tests/chart/sample_tracks.h"

namespace {

using namespace cometpos::chart;

// The chart of the track, timed, with its size and its number of stars.
void timeFinderChart(benchmark::State& state, const std::vector<TrackPoint>& track,
                     const ChartOptions& options = samples::chartOptions()) {
  std::string svg;
  for (auto _ : state) {
    svg = finderChartSvg(track, options);
    benchmark::DoNotOptimize(svg.data());
  }
  std::size_t stars = 0;
  for (std::size_t at = svg.find("class=\"star\""); at != std::string::npos; at = svg.find("class=\"star\"", at + 1)) {
    ++stars;
  }
  state.counters["bytes"] = static_cast<double>(svg.size());
  state.counters["stars"] = static_cast<double>(stars);
}

// A few days' track near M 81 and M 82 (RA 149 deg, Dec +69), in a field
// of that width, to that limit (by the field when NaN).
void telescopicChart(benchmark::State& state, double fieldDeg, double starMag) {
  ChartOptions options = samples::chartOptions();
  options.fieldDeg = fieldDeg;
  if (!std::isnan(starMag)) options.starMag = starMag;
  options.fov = cometpos::FieldOfView{40, 40, false};
  timeFinderChart(state, samples::track(10, 148.5, 68.8, fieldDeg / 4, fieldDeg / 10), options);
}
BENCHMARK_CAPTURE(telescopicChart, field120mag8, 120.0, 8.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(telescopicChart, field120mag12, 120.0, 12.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(telescopicChart, field120byField, 120.0, NAN)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(telescopicChart, field30byField, 30.0, NAN)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(telescopicChart, field10byField, 10.0, NAN)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(telescopicChart, field2mag10, 2.0, 10.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(telescopicChart, field0_5byField, 0.5, NAN)->Unit(benchmark::kMillisecond);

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

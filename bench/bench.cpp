// Speed of one date: the per-date computation of three orbit classes, its
// pieces, one double std::sin (the floor: calls x its cost), and the same
// comet's position by libnova's elliptic, parabolic and hyperbolic routines.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "bench/bench_cases.h"
#include "classic/orbit/elliptic.h"
#include "classic/orbit/near_parabolic.h"
#include "classic/place/geocentric_place.h"
#include "classic/sun/sun_vector.h"

#ifdef COMETPOS_HAVE_LIBNOVA
#include <libnova/elliptic_motion.h>
#include <libnova/hyperbolic_motion.h>
#include <libnova/parabolic_motion.h>
#endif

namespace {

using namespace cometpos;

// Every timed loop alternates between two instants a minute apart, so that
// nothing computed for one date can be reused for the next (libnova keeps the
// Earth of the last date it was asked for).
void perDate(benchmark::State& state) {
  bench::PreparedCase p = bench::prepare(bench::kCases[state.range(0)]);
  const JulianDate instants[2] = {p.requested, {p.requested.whole, p.requested.fraction + 0.0007f}};
  unsigned n = 0;
  for (auto _ : state) {
    p.requested = instants[++n & 1u];
    benchmark::DoNotOptimize(bench::position(p));
  }
  state.SetLabel(bench::kCases[state.range(0)].name);
}
BENCHMARK(perDate)->DenseRange(0, 2);

// The per-date computation of the dialogue session that bench/dialogue.sh
// times as a whole process: the 1986 comet, the typed date of every pass
// (1985 February 9.25 + i % 730 days) turned into a Julian date and solved.
void sessionDates(benchmark::State& state) {
  bench::PreparedCase p = bench::prepare(bench::kCases[1]);
  unsigned i = 0;
  for (auto _ : state) {
    const JulianDate requested = toJulianDate(1985.0f, 2.0f, bench::sessionDay(i++));
    benchmark::DoNotOptimize(geometryAt(p.orbit, requested));
  }
}
BENCHMARK(sessionDates);

void sunForDate(benchmark::State& state) {
  JulianDate date{2446470.0f, 0.25f};
  for (auto _ : state) {
    benchmark::DoNotOptimize(date);
    benchmark::DoNotOptimize(sunVector(sunArguments(date)));
  }
}
BENCHMARK(sunForDate);

void ellipticMethod(benchmark::State& state) {
  float t = 58.5f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(t);
    benchmark::DoNotOptimize(solveElliptic(0.5f, 1.0f, t));
  }
}
BENCHMARK(ellipticMethod);

void nearParabolicMethod(benchmark::State& state) {
  const NearParabolicTables tables = loadNearParabolicTables();
  float t = 34.04f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(t);
    benchmark::DoNotOptimize(solveNearParabolic(0.967277f, 0.587104f, t, tables));
  }
}
BENCHMARK(nearParabolicMethod);

void geocentricPlaceOnly(benchmark::State& state) {
  Vector3 sun{0.5f, -0.8f, -0.35f}, comet{0.3f, 0.2f, 0.1f};
  for (auto _ : state) {
    benchmark::DoNotOptimize(sun);
    benchmark::DoNotOptimize(geocentricPlace(sun, comet, 1.0f));
  }
}
BENCHMARK(geocentricPlaceOnly);

// One double sine: what one mathematical call costs. The arguments change
// and do not wait for each other's results, as most calls of a date do not.
void stdSin(benchmark::State& state) {
  double x = 0.1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::sin(x));
    x += 0.7;
    if (x > 100.0) x = 0.1;
  }
}
BENCHMARK(stdSin);

#ifdef COMETPOS_HAVE_LIBNOVA
double julianOf(const float date[3]) {
  const JulianDate jd = toJulianDate(date[0], date[1], date[2]);
  return static_cast<double>(jd.whole) + static_cast<double>(jd.fraction);
}

void libnovaDate(benchmark::State& state) {
  const bench::DateCase& c = bench::kCases[state.range(0)];
  const double perihelion = julianOf(c.perihelion);
  const double instants[2] = {julianOf(c.requested), julianOf(c.requested) + 0.0007};
  unsigned n = 0;
  ln_equ_posn position{};
  if (c.e < 1.0f) {  // libnova's elliptic routine, also for the near-parabolic 1986 comet
    ln_ell_orbit orbit{c.q / (1.0 - c.e), c.e, c.i, c.w, c.node, 0.0, perihelion};
    orbit.n = ln_get_ell_mean_motion(orbit.a);
    for (auto _ : state) {
      ln_get_ell_body_equ_coords(instants[++n & 1u], &orbit, &position);
      benchmark::DoNotOptimize(position);
    }
  } else {
    ln_hyp_orbit orbit{c.q, c.e, c.i, c.w, c.node, perihelion};
    for (auto _ : state) {
      ln_get_hyp_body_equ_coords(instants[++n & 1u], &orbit, &position);
      benchmark::DoNotOptimize(position);
    }
  }
  state.SetLabel(c.name);
}
BENCHMARK(libnovaDate)->DenseRange(0, 2);

// libnova's elliptic routine for the same comet on the same dates as sessionDates.
void libnovaSession(benchmark::State& state) {
  const bench::DateCase& c = bench::kCases[1];
  ln_ell_orbit orbit{c.q / (1.0 - c.e), c.e, c.i, c.w, c.node, 0.0, julianOf(c.perihelion)};
  orbit.n = ln_get_ell_mean_motion(orbit.a);
  ln_equ_posn position{};
  unsigned i = 0;
  for (auto _ : state) {
    const float date[3] = {1985.0f, 2.0f, bench::sessionDay(i++)};
    ln_get_ell_body_equ_coords(julianOf(date), &orbit, &position);
    benchmark::DoNotOptimize(position);
  }
}
BENCHMARK(libnovaSession);

void libnovaParabola(benchmark::State& state) {
  const bench::DateCase& c = bench::kCases[1];
  ln_par_orbit orbit{c.q, c.i, c.w, c.node, julianOf(c.perihelion)};
  const double instants[2] = {julianOf(c.requested), julianOf(c.requested) + 0.0007};
  unsigned n = 0;
  ln_equ_posn position{};
  for (auto _ : state) {
    ln_get_par_body_equ_coords(instants[++n & 1u], &orbit, &position);
    benchmark::DoNotOptimize(position);
  }
}
BENCHMARK(libnovaParabola);
#endif

// Keeps the measured times so the ratios can be printed after the run.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> nanoseconds;
  void ReportRuns(const std::vector<Run>& runs) override {
    // One figure per benchmark: the median when repeated, else the run itself.
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      nanoseconds[run.run_name.str()] = run.GetAdjustedRealTime();  // ns, the default unit
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto& ns = reporter.nanoseconds;
  const auto find = [&](const std::string& name) {
    const auto it = ns.find(name);
    return it == ns.end() ? 0.0 : it->second;
  };
  const double sinCost = find("stdSin");
  std::printf("\none double std::sin: %.2f ns\n", sinCost);
  std::printf("%-15s %10s %6s %9s %12s %10s %12s\n", "case", "ns/date", "calls", "ns/call",
              "floor ns", "x floor", "libnova x");
  for (int k = 0; k < 3; ++k) {
    const double own = find("perDate/" + std::to_string(k));
    if (own == 0.0) continue;
    const int calls = bench::kMathCalls[k];
    const double peer = find("libnovaDate/" + std::to_string(k));
    std::printf("%-15s %10.1f %6d %9.2f %12.1f %10.2f", bench::kCases[k].name, own, calls,
                own / calls, calls * sinCost, own / (calls * sinCost));
    if (peer > 0.0) std::printf(" %12.1f", peer / own);
    std::printf("\n");
  }
#ifndef COMETPOS_HAVE_LIBNOVA
  std::printf("libnova not found (Debian libnova-dev): no comparison with it\n");
#else
  if (find("libnovaParabola") > 0.0 && find("perDate/1") > 0.0) {
    std::printf("near-parabolic against libnova's parabolic routine: libnova x %.1f\n",
                find("libnovaParabola") / find("perDate/1"));
  }
#endif
  benchmark::Shutdown();
  return 0;
}

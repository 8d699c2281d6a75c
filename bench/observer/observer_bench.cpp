// The per-row cost of the observer's part of a table: the frame of the instant
// (site state, ERFA's astrometry parameters with the cached pole), the observed
// place of a direction and of the Sun; the apparent place of date and the
// hour angle, from the site and from the Earth's centre. The Earth's position
// is the engine's business: here one eraEpv00 result is reused for every row.
//
//   build/bench/observer/cometpos_observer_bench
#include <benchmark/benchmark.h>
#include <erfa.h>
#include <erfam.h>

#include "observer/apparent_place.h"
#include "observer/observed_place.h"
#include "timescale/delta_t.h"

namespace {

using namespace cometpos;

ObserverCache benchCache() {
  Site site;
  site.latitudeRad = 48.21 * ERFA_DD2R;
  site.longitudeEastRad = 16.37 * ERFA_DD2R;
  site.heightM = 200.0;
  return makeObserverCache(site);
}

void observerRows(benchmark::State& state, double stepDays, bool withSun) {
  ObserverCache cache = benchCache();
  double pvh[2][3], pvb[2][3];
  eraEpv00(2460310.5, 0.0, pvh, pvb);
  double day = 0.0, ra = 1.0, dec = 0.3, sum = 0.0;
  for (auto _ : state) {
    const Instant instant = instantFromUt(TwoPartJd{2460310.5, day});
    const ObserverFrame frame = prepareObserverFrame(cache, instant, pvb, pvh[0]);
    const HorizontalPlace place = observedPlace(frame, ra, dec);
    sum += place.apparentAltitudeRad + frame.site.positionAu[0];
    if (withSun) sum += observedSun(frame).apparentAltitudeRad;
    day += stepDays;
    ra += 1e-5;
  }
  benchmark::DoNotOptimize(sum);
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_RowsEveryMinute(benchmark::State& state) { observerRows(state, 1.0 / 1440.0, false); }
void BM_RowsEveryMinuteWithSun(benchmark::State& state) { observerRows(state, 1.0 / 1440.0, true); }
void BM_RowsEveryHourWithSun(benchmark::State& state) { observerRows(state, 1.0 / 24.0, true); }
void BM_RowsEveryDayWithSun(benchmark::State& state) { observerRows(state, 1.0, true); }

// The site's frame, then the apparent place of date and the hour angle: what
// the columns of date add to a site table's row is the difference from
// BM_RowsEveryMinute's frame alone (observedPlace there).
void BM_ApparentPlaceFromTheSiteEveryMinute(benchmark::State& state) {
  ObserverCache cache = benchCache();
  double pvh[2][3], pvb[2][3];
  eraEpv00(2460310.5, 0.0, pvh, pvb);
  double day = 0.0, ra = 1.0, sum = 0.0;
  for (auto _ : state) {
    const ObserverFrame frame = prepareObserverFrame(cache, instantFromUt(TwoPartJd{2460310.5, day}), pvb, pvh[0]);
    const ApparentPlace place = apparentPlace(frame, ra, 0.3);
    sum += place.raRad + hourAngleHours(frame, place);
    day += 1.0 / 1440.0;
    ra += 1e-5;
  }
  benchmark::DoNotOptimize(sum);
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The geocentric frame and apparent place, rows a minute apart.
void BM_GeocentricApparentPlaceEveryMinute(benchmark::State& state) {
  CelestialPoleCache cache;
  double pvh[2][3], pvb[2][3];
  eraEpv00(2460310.5, 0.0, pvh, pvb);
  double day = 0.0, ra = 1.0, sum = 0.0;
  for (auto _ : state) {
    const GeocentricFrame frame = prepareGeocentricFrame(cache, TwoPartJd{2460310.5, day}, pvb, pvh[0]);
    sum += apparentPlace(frame, ra, 0.3).raRad;
    day += 1.0 / 1440.0;
    ra += 1e-5;
  }
  benchmark::DoNotOptimize(sum);
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The exact pole for comparison: what every row would cost without the cache.
void BM_CelestialPoleExact(benchmark::State& state) {
  double day = 0.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(celestialPole(TwoPartJd{2460310.5, day}));
    day += 1.0 / 1440.0;
  }
}

}  // namespace

BENCHMARK(BM_RowsEveryMinute);
BENCHMARK(BM_RowsEveryMinuteWithSun);
BENCHMARK(BM_RowsEveryHourWithSun);
BENCHMARK(BM_RowsEveryDayWithSun);
BENCHMARK(BM_ApparentPlaceFromTheSiteEveryMinute);
BENCHMARK(BM_GeocentricApparentPlaceEveryMinute);
BENCHMARK(BM_CelestialPoleExact);
BENCHMARK_MAIN();

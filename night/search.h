// Where a function of time (an altitude) crosses a level and where it is
// highest: sampled on a grid, every crossing and extremum refined.
#pragma once

#include <cmath>
#include <vector>

#include "numerics/golden_section.h"
#include "timescale/instant.h"

namespace cometpos::night {

// A function sampled on a grid: values[k] at start + k step.
struct Samples {
  double start = 0.0;
  double step = 0.0;
  std::vector<double> values;

  double at(std::size_t k) const { return start + static_cast<double>(k) * step; }
};

// The longest grid step of the search: 10 minutes, in days. A body that
// moves up to 10° a day has its altitude turn round at most twice a day,
// never twice within a step, so no extremum and so no pair of crossings is
// lost.
inline constexpr double kMaxSearchStepDays = 10.0 / 1440.0;

// Refined to 0.5 s or better, in days.
inline constexpr double kSearchToleranceDays = 0.5 / 86400.0;

// A point of the function: (time, value).
struct TimedValue {
  double time = 0.0;
  double value = 0.0;
};

// A crossing of a level: rising when the function goes from below to at or
// above it.
struct Crossing {
  double time = 0.0;
  bool rising = false;
};

// The grid covering [from, to] with a step of at most maxStep, one more
// point beyond each end (so that an extremum near an end is bracketed).
template <class F>
Samples sampleFunction(F&& f, double from, double to, double maxStep = kMaxSearchStepDays) {
  const double span = to - from;
  const auto intervals = static_cast<std::size_t>(std::ceil(span / maxStep - 1e-9));
  Samples samples;
  samples.step = span / static_cast<double>(intervals == 0 ? 1 : intervals);
  samples.start = from - samples.step;
  samples.values.reserve(intervals + 3);
  for (std::size_t k = 0; k < intervals + 3; ++k) samples.values.push_back(f(samples.at(k)));
  return samples;
}

// The highest point of f in [a, b] (f unimodal there) by golden-section
// search (numerics/golden_section.h) to kSearchToleranceDays.
template <class F>
TimedValue refineMaximum(F&& f, double a, double b) {
  const numerics::GoldenSearch least =
      numerics::goldenSectionMinimum([&f](double t) { return -f(t); }, a, b, kSearchToleranceDays);
  return {least.at, -least.value};
}

// The interior maxima (sign +1) or minima (sign -1) of f: a sample at least
// as high as the next and higher than the one before brackets one, refined
// in the two steps around it. All of the grid's, also those beyond the
// ends of the span it covers (crossings() needs them).
template <class F>
std::vector<TimedValue> extrema(const Samples& samples, F&& f, double sign) {
  std::vector<TimedValue> found;
  const std::vector<double>& v = samples.values;
  for (std::size_t k = 1; k + 1 < v.size(); ++k) {
    if (sign * v[k] > sign * v[k - 1] && sign * v[k] >= sign * v[k + 1]) {
      TimedValue best = refineMaximum([&](double t) { return sign * f(t); }, samples.at(k - 1), samples.at(k + 1));
      best.value *= sign;
      found.push_back(best);
    }
  }
  return found;
}

// The time in [a, b] where f crosses the level, f(a) and f(b) on either
// side of it (f monotonic there), by bisection.
template <class F>
double refineCrossing(F&& f, double level, double a, double fa, double b) {
  const bool aAbove = fa >= level;
  while (b - a > kSearchToleranceDays) {
    const double m = 0.5 * (a + b);
    if ((f(m) >= level) == aAbove) {
      a = m;
    } else {
      b = m;
    }
  }
  return 0.5 * (a + b);
}

// Every crossing of the level in [from, to], in time order. Between two
// neighbours of the grid and the extrema (all of extrema()'s), f is monotonic: each pair on
// either side of the level holds one crossing.
template <class F>
std::vector<Crossing> crossings(const Samples& samples, F&& f, double level, double from, double to,
                                const std::vector<TimedValue>& maxima, const std::vector<TimedValue>& minima) {
  std::vector<TimedValue> points;
  points.reserve(samples.values.size() + maxima.size() + minima.size());
  std::size_t i = 0, j = 0;
  for (std::size_t k = 0; k < samples.values.size(); ++k) {
    const double t = samples.at(k);
    while (i < maxima.size() && maxima[i].time < t) points.push_back(maxima[i++]);
    while (j < minima.size() && minima[j].time < t) points.push_back(minima[j++]);
    points.push_back({t, samples.values[k]});
  }
  std::vector<Crossing> found;
  for (std::size_t k = 0; k + 1 < points.size(); ++k) {
    const bool aAbove = points[k].value >= level, bAbove = points[k + 1].value >= level;
    if (aAbove == bAbove) continue;
    const double t = refineCrossing(f, level, points[k].time, points[k].value, points[k + 1].time);
    if (t >= from && t <= to) found.push_back({t, bAbove});
  }
  return found;
}

// A stretch of the night's axis [start, end], UT days (night/night.h).
struct Interval {
  UtDays start;
  UtDays end;
};

// The stretches of [from, to] where the function is at or above the level:
// from its state at `from` and its crossings (in time order) after it.
std::vector<Interval> intervalsAbove(bool aboveAtFrom, const std::vector<Crossing>& crossings, double from, double to);

// The stretches where both sets of intervals (each in time order, disjoint) hold.
std::vector<Interval> intersect(const std::vector<Interval>& a, const std::vector<Interval>& b);

}  // namespace cometpos::night

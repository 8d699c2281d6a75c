/*
 * Cuts a night into bands of the Sun's height and finds when the Moon is up, using the altitude
 * grid and frames already held by the sky. Crossings found on that grid become intervals through
 * intervalsAbove, and the summary, the moonless minutes and the lit fraction are built on these.
 * New frames are made mainly where a crossing or extremum is refined, through the sky's shared
 * viewpoint.
 */
#include "night/sun_and_moon.h"

#include <erfam.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace cometpos::night {

std::optional<Interval> longestDark(const NightSky& sky) {
  std::optional<Interval> longest;
  for (const Interval& span : sky.dark) {
    // The strict comparison keeps the earliest of equally long stretches.
    if (!longest || span.end - span.start > longest->end - longest->start) longest = span;
  }
  return longest;
}

std::vector<SunStretch> sunStretches(NightSky& sky) {
  sky::Viewpoint& view = *sky.view;
  const auto sunAltitude = [&view](double t) {
    return sky::sunAt(sky::skyFrameAt(view, nightInstant(t))).geometricAltitudeRad * ERFA_DR2D;
  };
  // The stretches at or above each level, the highest level first: each
  // holds the ones before it, and a moment's band is the number of them that
  // hold it.
  const double levels[] = {kSunriseAltitudeDeg, kCivilTwilightDeg, kNauticalTwilightDeg, kAstronomicalTwilightDeg};
  std::vector<std::vector<Interval>> above;
  const double from = sky.night.start.days, to = sky.night.end.days;
  std::vector<double> cuts = {from, to};
  for (const double level : levels) {
    const std::vector<Crossing> found =
        crossings(sky.sunAltitude, sunAltitude, level, from, to, sky.sunMaxima, sky.sunMinima);
    for (const Crossing& c : found) cuts.push_back(c.time);
    // values[1] stands for the state at the night's start, because the grid begins one step before
    // it; intervalsAbove needs that state to know whether a stretch is already open.
    above.push_back(intervalsAbove(sky.sunAltitude.values[1] >= level, found, from, to));
  }
  return bandStretches(std::move(cuts), [&above](double t) {
    int holding = 0;
    for (const std::vector<Interval>& set : above) {
      holding +=
          std::any_of(set.begin(), set.end(), [&](const Interval& i) { return t >= i.start.days && t <= i.end.days; });
    }
    // Relies on the order of SunBand. A Sun between the civil and nautical levels is held by the
    // nautical and astronomical sets, so 4 - 2 = 2 gives nautical; held by none, 4 gives night.
    return static_cast<SunBand>(4 - std::min(holding, 4));
  });
}

std::vector<SunStretch> bandStretches(std::vector<double> cuts, const std::function<SunBand(double)>& bandAt) {
  std::sort(cuts.begin(), cuts.end());
  std::vector<SunStretch> stretches;
  for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
    if (!(cuts[k + 1] > cuts[k])) continue;
    // The middle is asked since at a cut itself the closed intervals on both sides could hold.
    const SunBand band = bandAt(0.5 * (cuts[k] + cuts[k + 1]));
    if (!stretches.empty() && stretches.back().band == band) {
      stretches.back().span.end = UtDays(cuts[k + 1]);
    } else {
      stretches.push_back({{UtDays(cuts[k]), UtDays(cuts[k + 1])}, band});
    }
  }
  return stretches;
}

MoonOverSpan moonOver(NightSky& sky, Interval span) {
  sky::Viewpoint& view = *sky.view;
  const auto altitudeAt = [&view](const sky::SkyFrame& frame) {
    return sky::moonAt(frame, view.moon).horizontal.apparentAltitudeRad * ERFA_DR2D;
  };
  const auto altitude = [&](double t) { return altitudeAt(sky::skyFrameAt(view, nightInstant(t))); };
  // The grid's points within the span and one beyond each end.
  const Samples& grid = sky.sunAltitude;
  const auto last = static_cast<std::ptrdiff_t>(grid.values.size()) - 1;
  const auto index = [&](double t, bool up) {
    const double k = (t - grid.start) / grid.step;
    // The 1e-9 slack absorbs rounding: a time meant to be point 5 but computed as 5.0000000001
    // still rounds up to 5, not 6.
    return std::clamp(static_cast<std::ptrdiff_t>(up ? std::ceil(k - 1e-9) : std::floor(k + 1e-9)),
                      std::ptrdiff_t{0}, last);
  };
  const double from = span.start.days, to = span.end.days;
  const std::ptrdiff_t first = std::max<std::ptrdiff_t>(index(from, false) - 1, 0);
  const std::ptrdiff_t end = std::min<std::ptrdiff_t>(index(to, true) + 1, last);
  Samples samples;
  samples.start = grid.at(static_cast<std::size_t>(first));
  samples.step = grid.step;
  // Needs frames[k] to be the frame at grid.at(k), so the coarse samples cost no new frames.
  for (std::ptrdiff_t k = first; k <= end; ++k) samples.values.push_back(altitudeAt(sky.frames[static_cast<std::size_t>(k)]));
  MoonOverSpan moon;
  // Computed at the exact start, which may fall between two grid points.
  moon.upAtStart = altitude(from) >= 0.0;
  if (samples.values.size() >= 2) {
    moon.horizon = crossings(samples, altitude, 0.0, from, to, extrema(samples, altitude, 1.0),
                             extrema(samples, altitude, -1.0));
  }
  moon.up = intervalsAbove(moon.upAtStart, moon.horizon, from, to);
  return moon;
}

double minutesWithoutMoon(NightSky& sky, Interval span) {
  double upDays = 0.0;
  for (const Interval& up : moonOver(sky, span).up) upDays += up.end - up.start;
  // Rounding in the summed stretches could otherwise give a tiny negative when the Moon is up
  // throughout.
  return std::max(0.0, (span.end - span.start) - upDays) * 1440.0;
}

double moonFractionOfNight(NightSky& sky) {
  const Interval span = longestDark(sky).value_or(sky.night);
  sky::MoonEphemeris alone;
  return sky::moonAt(sky::skyFrameAt(*sky.view, nightInstant(0.5 * (span.start.days + span.end.days))), alone)
      .illuminatedFraction;
}

NightSummary summarizeNight(NightSky& sky) {
  return {sky.night, longestDark(sky), moonFractionOfNight(sky), moonOver(sky, sky.night)};
}

}  // namespace cometpos::night

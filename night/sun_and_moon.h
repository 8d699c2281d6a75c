// The Sun and the Moon over one night, shared by every comet computed for
// it: the longest dark stretch, the night cut into day, twilights and
// night, the Moon against the horizon and its lit fraction.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "night/night.h"

namespace cometpos::night {

// The longest of the sky's dark stretches (NightSky::dark: the Sun's
// geometric altitude at or below the settings' level), days of UT on the
// search's axis; the whole night when it stays that low, none when it never
// gets there. A night has one dark stretch but near the poles, where the Sun
// may climb above the level for a moment at one end of the night.
std::optional<Interval> longestDark(const NightSky& sky);

// How high the Sun stands: above kSunriseAltitudeDeg (day), down to each
// twilight's level, or below -18° (night).
enum class SunBand { day, civil, nautical, astronomical, night };

struct SunStretch {
  Interval span;  // days of UT
  SunBand band = SunBand::day;
};

// The night, from its start to its end, as stretches of the Sun's bands in
// time order, neighbours of different bands: the Sun's crossings of its
// standard altitudes (night.h) on the sky's grid, refined to 0.5 s.
std::vector<SunStretch> sunStretches(NightSky& sky);

// The stretches between neighbouring cuts (days of UT, in any order,
// repeats allowed; the first and the last bound the whole), each of the
// band bandAt gives at its middle, in time order: a cut with the same band
// on both sides (the Sun touching a level and turning back) joins its two
// neighbours into one stretch, and a span of no length is left out.
std::vector<SunStretch> bandStretches(std::vector<double> cuts, const std::function<SunBand(double)>& bandAt);

// The Moon's centre against the horizon over a span of the night.
struct MoonOverSpan {
  bool upAtStart = false;          // the Moon's apparent altitude at or above 0° at the span's start
  std::vector<Crossing> horizon;   // its risings (rising) and settings within the span, in time order
  std::vector<Interval> up;        // the stretches of the span with the Moon at 0° or higher
};

// The Moon over the span (days of UT, within the sky's night): its apparent
// altitude (sky::moonAt through the viewpoint's evaluator, refraction as
// the comet's) on the sky's grid inside the span and one step beyond each
// end, its extrema and crossings of 0° refined to 0.5 s as the comet's.
MoonOverSpan moonOver(NightSky& sky, Interval span);

// The minutes of the span in which the Moon's centre is below the horizon
// (apparent altitude below 0°), by moonOver.
double minutesWithoutMoon(NightSky& sky, Interval span);

// The Moon's lit fraction (0 .. 1) at the middle of the longest dark
// stretch, else at the middle of the night (figuresAt's Moon, eraMoon98
// called for that instant alone).
double moonFractionOfNight(NightSky& sky);

// The night's Sun and Moon as a list of its comets heads them.
struct NightSummary {
  Interval night;
  std::optional<Interval> dark;  // longestDark
  double moonFraction = 0.0;     // moonFractionOfNight
  MoonOverSpan moon;             // moonOver the whole night
};

NightSummary summarizeNight(NightSky& sky);

}  // namespace cometpos::night

// The comets a site can see in one night: from a whole element file, those
// bright enough with a long enough observing window, brightest first.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "night/night.h"
#include "precise/orbit.h"
#include "sky/motion_settings.h"
#include "timescale/instant.h"

namespace cometpos::night {

// A comet of the element file.
struct ListedComet {
  std::string name;
  precise::EclipticJ2000Elements elements;
  std::optional<double> absoluteMagnitude;  // H; none when the file gives none
  std::optional<double> slope;              // n
  std::optional<TwoPartJd> epochTt = std::nullopt;  // the elements' osculation epoch, TT; none: two-body motion
};

struct TonightEntry {
  std::string name;
  double m1 = 0.0;                  // at the best moment
  ObservingWindow window;           // the longest of the night
};

struct TonightList {
  std::vector<TonightEntry> entries;  // by m1, brightest first (then by name)
  int withoutMagnitude = 0;           // comets left out: the file gives no H or n
  int twoBodyFarFromEpoch = 0;        // comets taken in two-body motion: epoch more than kListIntegrationDays away
};

// How far from its elements' epoch the night's list integrates a comet,
// days: ten years, 2 ms of integration a comet (2 s for a file of a
// thousand); a comet whose epoch lies farther from the night is taken in
// two-body motion, so that the list of any night costs what a list near the
// file's epochs does.
inline constexpr double kListIntegrationDays = 3652.5;

// Every comet that can be seen in the night of the sky. A comet whose m1 at
// the night's start, middle and end (on the search grid) is more than a
// magnitude fainter than the limit is not searched: m1 changes by far less
// in a day but for sungrazers near perihelion, which are then too close to
// the Sun to be seen in a dark sky. Each comet moves as `motion` asks
// (sky::cometMotion from its epoch, but in two-body motion when the epoch
// lies more than kListIntegrationDays from the night), the perturbed ones
// all reading one table of the planets.
TonightList cometsTonight(NightSky& sky, const std::vector<ListedComet>& comets, const TonightSettings& settings,
                          const sky::MotionSettings& motion = {});

}  // namespace cometpos::night

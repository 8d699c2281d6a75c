// The comets a site can see in one night: from a whole element file, those
// bright enough with a long enough observing window, brightest first.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "night/night.h"
#include "precise/orbit.h"

namespace cometpos::night {

// A comet of the element file.
struct ListedComet {
  std::string name;
  precise::EclipticJ2000Elements elements;
  std::optional<double> absoluteMagnitude;  // H; none when the file gives none
  std::optional<double> slope;              // n
};

struct TonightEntry {
  std::string name;
  double m1 = 0.0;                  // at the best moment
  ObservingWindow window;           // the longest of the night that qualifies
  std::size_t comet = 0;            // its place in the list of comets searched
};

// What the windows of one comet's night come to by the list's rules: a
// window qualifies when it is at least settings.minWindowMinutes long and m1
// at its best moment is at most settings.brightestMagnitude.
struct WindowVerdict {
  std::optional<ObservingWindow> qualifying;  // the longest window that qualifies
  bool longEnough = false;                    // some window is long enough (bright enough or not)
  bool any = false;                           // the comet has a window at all
};

WindowVerdict judgeWindows(const std::vector<ObservingWindow>& windows, const TonightSettings& settings);

// Whether the comet is worth searching for the list: m1 on the night's grid
// at its start, middle and end no more than a magnitude fainter than the
// limit. m1 changes by far less in a day but for sungrazers near
// perihelion, which are then too close to the Sun to be seen in a dark sky.
bool brightEnoughToSearch(const NightSky& sky, const sky::CometBody& comet, double limit);

struct TonightList {
  std::vector<TonightEntry> entries;  // by m1, brightest first (then by name)
  int withoutMagnitude = 0;           // comets left out: the file gives no H or n
  bool dark = true;                   // the Sun gets down to the settings' level in the night
  // Of the comets searched, those with a window long enough but none
  // bright enough, and those with only windows too short; when the list is
  // empty every comet with a magnitude is searched for these counts.
  int fainter = 0;
  int tooShort = 0;
};

// Every comet that can be seen in the night of the sky: those with a window
// that qualifies (judgeWindows), each with its longest such window. A comet
// that is not brightEnoughToSearch is not searched; none is when the Sun
// never gets low enough.
TonightList cometsTonight(NightSky& sky, const std::vector<ListedComet>& comets, const TonightSettings& settings);

}  // namespace cometpos::night

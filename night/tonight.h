// The comets a site can see in one night: from a whole element file, those
// bright enough with a long enough observing window, brightest first.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "night/night.h"
#include "precise/orbit.h"
#include "requests/motion_settings.h"
#include "text/progress.h"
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
  ObservingWindow window;           // the longest of the night that qualifies
  std::size_t comet = 0;            // its place in the list of comets searched (searchedBody gives its motion again)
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
  int twoBodyFarFromEpoch = 0;  // comets taken in two-body motion: epoch more than kListIntegrationDays away
  int withoutPlace = 0;         // comets without a place for some or all of the night (placedAtTheNightsEnds)
};

// Whether the comet has a place (sky::cometAt) at the first and the last of
// the night's moments. An integration runs outwards from the epoch and stops
// for good (a path into the Sun or a planet, kListSegments), so a comet
// placed at both ends is placed all night.
bool placedAtTheNightsEnds(const NightSky& sky, const sky::CometBody& comet);

// A comet of the list moves as listedBody makes it move for one night,
// `sky`'s: a picture draws the comets of the list with it, made again, so
// that the list keeps no comet's integration once the comet is judged.
sky::CometBody searchedBody(const NightSky& sky, const ListedComet& listed, const MotionSettings& motion,
                            const std::shared_ptr<perturbed::PlanetTable>& planets = nullptr);

// How far from its elements' epoch the night's list integrates a comet,
// days: ten years, 2 ms of integration a comet (2 s for a file of a
// thousand); a comet whose epoch lies farther from the night is taken in
// two-body motion, so that the list of any night costs what a list near the
// file's epochs does.
inline constexpr double kListIntegrationDays = 3652.5;

// The most segments of its integration (perturbed/motion.h) the list keeps
// of a comet in each direction: 1,000, 0.7 MB and 20 ms. The comets of a
// real file need at most about 450 over ten years; an orbit of a period of
// days (a line no comet has) reaches the limit within months and has no
// place beyond it, so that a file of four thousand such lines costs a
// minute and a comet's integration at a time (each freed once its comet is
// judged) rather than an hour and tens of gigabytes.
inline constexpr std::size_t kListSegments = 1000;

// The comet of the list as `motion` asks it to move (sky::cometMotion from
// its epoch, reading the run's table of the planets), but in two-body motion
// when its epoch lies more than kListIntegrationDays from a night of the
// list, TT dates first to last; then `farFromEpoch` is counted.
// Its integration keeps at most kListSegments each way.
sky::CometBody listedBody(const ListedComet& listed, TtDays first, TtDays last, const MotionSettings& motion,
                          const std::shared_ptr<perturbed::PlanetTable>& planets, int& farFromEpoch);

// Every comet that can be seen in the night of the sky: those with a window
// that qualifies (judgeWindows), each with its longest such window. A comet
// that is not brightEnoughToSearch is not searched; none is when the Sun
// never gets low enough. Each comet moves as `motion` asks (sky::cometMotion
// from its epoch, but in two-body motion when the epoch lies more than
// kListIntegrationDays from the night), the perturbed ones all reading one
// table of the planets. Each comet's motion (its integration) is made,
// judged and freed in turn, so that the list holds only its entries; a
// comet the screen rules out (never integrated) is made and judged only
// when no comet qualifies. `progress` hears of the comets judged.
TonightList cometsTonight(NightSky& sky, const std::vector<ListedComet>& comets, const TonightSettings& settings,
                          const MotionSettings& motion = {}, const Progress& progress = {});

}  // namespace cometpos::night

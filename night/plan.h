// Nights one after another at a site: a comet's record of each night, and
// the comets of the file that can be seen on any night of a range; the Sun
// and the Moon of each night computed once for every comet.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "night/night.h"
#include "night/tonight.h"

namespace cometpos::night {

// Why a night has no window.
enum class NoWindow {
  none,             // it has one
  neverDark,        // the Sun never gets down to the settings' level
  noPlace,          // the orbit gives the comet no place that night
  neverHighEnough,  // the comet never reaches the minimum altitude that night
  lowWhileDark,     // it reaches it, but only while the Sun is higher than the level
};

// One night of a comet.
struct NightRecord {
  CivilDay date;                           // the night's date (its evening)
  Interval night;                          // nightOf the date, days of UT
  std::optional<Interval> dark;            // longestDark
  std::optional<ObservingWindow> window;   // the night's longest window, with its best moment
  double moonlessMinutes = 0.0;            // of the window: the Moon's centre below the horizon
  NoWindow why = NoWindow::none;
  double moonFraction = 0.0;               // moonFractionOfNight
};

// The record of the comet in the night of the sky, whose date is `date`:
// the longest of its windows (cometWindows; the earlier of two as long), the
// minutes of it without the Moon (minutesWithoutMoon), or why it has none.
NightRecord nightRecord(NightSky& sky, CivilDay date, const sky::CometBody& comet);

// The records of the nights of the dates from to to (both included; at
// most kMaxNights), one sky a
// night from the site's viewpoint (which must have a site).
// `progress` hears of the nights done.
std::vector<NightRecord> nightsOfComet(sky::Viewpoint& view, const Site& site, CivilDay from, CivilDay to,
                                       const NightSettings& settings, const sky::CometBody& comet,
                                       const Progress& progress = {});

// A night of a comet of the range's list: its qualifying window's length,
// best altitude, m1 at its best moment and minutes without the Moon.
struct ListedNight {
  CivilDay date;
  double windowMinutes = 0.0;
  double bestAltitudeDeg = 0.0;
  double m1 = 0.0;
  double moonlessMinutes = 0.0;  // of the window: the Moon's centre below the horizon (minutesWithoutMoon)
};

// A comet seen on at least one night of the range.
struct RangeEntry {
  std::vector<ListedNight> nights;  // every night it qualifies, in date order (when the list keeps them)
  CivilDay firstDate;               // the first and the last night it qualifies
  CivilDay lastDate;
  int nightCount = 0;               // the nights it qualifies
  CivilDay bestDate;                // the night of its longest qualifying window (the first of equals)
  TonightEntry best;                // that night's window, m1 at its best moment; the comet's name
  ListedNight brightest;            // the night with the lowest m1 (the first of equals)
  double longestMoonlessMinutes = 0.0;  // the most minutes without the Moon of any of its nights' windows
};

// The most nights of comets (ListedNight, 40 bytes each) a range's list
// keeps in its entries: 4,000,000, 160 MB (a thousand comets seen on every
// night of the longest range need 3,660,000).
inline constexpr std::size_t kMostKeptNights = 4000000;

// The most nights whose skies (about 80 kB each: the frames of the search's
// grid and the night's viewpoint) the range's list holds at once: 366, a
// year, 30 MB. A longer range is gone through in stretches of as many
// nights, every comet's motion made again for each (its integration freed
// when its stretch is done): the list of ten years of a thousand comets
// costs 2 % more time than with every night held, and 30 MB rather than 300.
inline constexpr int kNightsHeld = 366;

// What the range's list keeps besides its entries, and whom it tells how
// far it has got.
struct RangeWork {
  bool keepNights = true;  // each entry's nights (a picture draws them); else only their first, last and count
  Progress progress;       // hears of the comets done, each stretch of nights counted apart
};

struct RangeList {
  std::vector<RangeEntry> entries;   // by m1 on its brightest night, brightest first (then by name)
  int withoutMagnitude = 0;          // comets left out: the file gives no H or n
  std::vector<CivilDay> dates;       // the nights of the range
  std::vector<double> moonFractions; // each night's moonFractionOfNight
  int darkNights = 0;                // nights in which the Sun gets down to the level
  int twoBodyFarFromEpoch = 0;       // comets taken in two-body motion (listedBody)
  int withoutPlace = 0;              // comets without a place for some or all of the nights (placedAtTheNightsEnds)
  // Whether the entries would keep more than kMostKeptNights nights: then
  // the list stops, its entries incomplete, and says so.
  bool tooManyNights = false;
};

// The comets of the file seen on any night of the dates fromDays to toDays
// (as nightsOfComet): each night as cometsTonight judges it (judgeWindows,
// brightEnoughToSearch), each qualifying window's minutes without the Moon
// (minutesWithoutMoon), every comet moving as `motion` asks (listedBody
// over the range's nights, one table of the planets). The nights' skies
// are prepared once a stretch (kNightsHeld), each from a copy of `view`,
// and each comet goes through them with its motion made for the stretch and
// freed after it, so that the list holds a stretch's skies, one comet's
// integration and the entries (their nights as `work` asks, at most
// kMostKeptNights).
RangeList cometsOverNights(sky::Viewpoint& view, const Site& site, CivilDay from, CivilDay to,
                           const NightSettings& settings, const TonightSettings& list,
                           const std::vector<ListedComet>& comets, const MotionSettings& motion = {},
                           const RangeWork& work = {});

}  // namespace cometpos::night

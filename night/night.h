// The night of a comet at a site: the Sun's setting, twilights and rising,
// the comet's rising, culmination and setting, and the windows in which it
// can be observed, with the Moon; as data, for a writer to show.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/civil_date.h"
#include "night/search.h"
#include "requests/night_settings.h"
#include "sky/sky.h"

namespace cometpos::night {

// The standard altitudes of the events, degrees of geometric (unrefracted)
// altitude of the body's centre: the Sun's upper limb on the horizon (34'
// of refraction and a semidiameter of 16'), a point source on the horizon
// (34'), and the three twilights.
inline constexpr double kSunriseAltitudeDeg = -0.833;
inline constexpr double kCometRiseAltitudeDeg = -0.567;
inline constexpr double kCivilTwilightDeg = -6.0;
inline constexpr double kNauticalTwilightDeg = -12.0;
inline constexpr double kAstronomicalTwilightDeg = -18.0;

// The night's search runs on one time axis: UT days from kDayZeroJd
// (timescale/instant.h; UT taken as UT1). What the night gives out (its
// events, its windows) are instants.

// The instant of a time of the search's axis: TT = UT + ΔT (timescale/delta_t.h).
// The search's own samples, extrema and crossings (night/search.h) are bare
// UT days of that axis; what leaves the folder is an Interval of UtDays or an
// instant.
Instant nightInstant(double utDays);
Instant nightInstant(UtDays at);

// The night that begins on the evening of a civil date at a site: from local
// mean noon, 12h UT less the longitude in hours, to the next, on the search's
// axis.
Interval nightOf(CivilDay date, const Site& site);

// The sky of one night, shared by every comet computed for it: the
// observer's frame and the Sun's altitude on the search grid, and the
// stretches in which the Sun is low enough.
struct NightSky {
  sky::Viewpoint* view = nullptr;  // the site's viewpoint, used again for the refinements
  Interval night;
  NightSettings settings;
  std::vector<sky::SkyFrame> frames;  // on the grid of sunAltitude
  Samples sunAltitude;           // geometric, degrees
  std::vector<TimedValue> sunMaxima, sunMinima;  // all the grid brackets
  std::vector<Interval> dark;    // the Sun at or below settings.sunBelowDeg
};

// The night's sky from a site's viewpoint (sky/sky.h, which must have a
// site; kept by reference for the refinements): the Sun's geometric
// altitude (sky::sunAt, degrees, without refraction) sampled on the search's
// grid (night/search.h: steps of at most 10 minutes, one beyond each end),
// its extrema (golden section) and its crossings of settings.sunBelowDeg
// (bisection) refined to 0.5 s, on the search's axis. The Sun's place is
// ERFA's (eraEpv00 through the Earth's evaluator, the observed-place chain of
// observer/observed_place.h): a few mas, far below the 0.5 s of the search.
NightSky prepareNightSky(sky::Viewpoint& view, Interval night, const NightSettings& settings);

// The comet's and the Moon's figures at one moment.
struct MomentFigures {
  bool haveComet = false;          // false when the orbit gives no place
  double altitudeDeg = 0.0;        // the comet's apparent altitude
  double azimuthDeg = 0.0;         // from north through east, 0 .. 360
  double elongationDeg = 0.0;
  std::optional<double> m1;
  double raIcrsRad = 0.0, decIcrsRad = 0.0;  // the comet's topocentric astrometric place
  double moonAltitudeDeg = 0.0;    // apparent
  double moonIlluminatedFraction = 0.0;
  double moonSeparationDeg = 0.0;  // from the comet (0 without a comet place)
};

// The figures at the instant from the site of the viewpoint (sky/sky.h,
// which must have one): the comet's observed place (apparent altitude with
// refraction at 10 °C and 1010 hPa by observer/refraction.h, azimuth, both
// degrees), its elongation and m1 and its topocentric astrometric place
// (ICRS, radians, light time); the Moon's apparent altitude, lit fraction
// and distance from the comet (degrees), the Moon from eraMoon98 called for
// this instant alone (sky::moonAt with a fresh evaluator), so that the
// figures do not depend on the moments asked before. Accuracy: the sky
// room's (a few mas in the frame; the Moon within an arcsecond).
MomentFigures figuresAt(sky::Viewpoint& view, const sky::CometBody& comet, const Instant& at);

enum class EventKind {
  sunset,
  civilDusk,
  nauticalDusk,
  astronomicalDusk,
  astronomicalDawn,
  nauticalDawn,
  civilDawn,
  sunrise,
  cometRise,
  cometTransit,
  cometSet,
  windowStart,
  windowEnd,
  best,
};

// The event's name in the CSV ("sunset", "comet_rise", ..).
std::string_view eventName(EventKind kind);

struct NightEvent {
  EventKind kind = EventKind::sunset;
  Instant at;
  MomentFigures figures;
};

// How a body's altitude stands to a level over the whole night.
enum class LevelState {
  crosses,      // at least once
  alwaysAbove,  // never below it
  alwaysBelow,  // never at or above it
};

struct ObservingWindow {
  Instant start, end;
  NightEvent best;  // the comet highest within the window
};

// The window's length, days of UT.
double windowDays(const ObservingWindow& window);

struct NightReport {
  Interval night;  // on the search's axis
  NightSettings settings;
  std::vector<NightEvent> events;  // every event that happens, in time order
  LevelState sunHorizon = LevelState::crosses;    // against kSunriseAltitudeDeg
  LevelState civil = LevelState::crosses;
  LevelState nautical = LevelState::crosses;
  LevelState astronomical = LevelState::crosses;
  LevelState cometHorizon = LevelState::crosses;  // against kCometRiseAltitudeDeg
  bool reachesMinAltitude = false;                // the comet's altitude at some time of the night
  std::vector<ObservingWindow> windows;           // in time order
  // Whether the motion gives the comet a place at some and at every time of
  // the night's grid; where it gives none (an integration that stops for
  // good: a path into the Sun or a planet), sky::noPlaceReason's words.
  bool placeSomewhere = true;
  bool placeEverywhere = true;
  std::string noPlaceReason;
};

// The whole night of the comet: the Sun's crossings of its standard
// altitudes (kSunriseAltitudeDeg and the twilights), the comet's of
// kCometRiseAltitudeDeg (geometric altitudes), its culminations (the
// maxima of its altitude within the night), and its observing windows, each
// event with the figures at its instant (figuresAt), in time order. Every
// time is found on the search's grid and refined to 0.5 s (night/search.h):
// within a minute of a 10-second scan of the same altitudes, the Sun's
// events within 0.004° of their levels by ERFA's eraAtco13.
NightReport computeNight(NightSky& sky, const sky::CometBody& comet);

// The comet's observing windows alone (each with its best moment), as the
// list of the night needs them: the stretches where its apparent altitude is
// at least the settings' minimum while the Sun is at or below the settings'
// level, the best moment the highest of the ends and the culminations
// inside; none when it never gets high enough while the Sun is low.
std::vector<ObservingWindow> observingWindows(NightSky& sky, const sky::CometBody& comet);

// The windows with what a night without one says of the comet.
struct CometWindows {
  std::vector<ObservingWindow> windows;  // as observingWindows gives them
  bool hasPlace = false;                 // the orbit gives a place at some time of the grid
  bool reachesMinAltitude = false;       // at the settings' minimum at some time of the night, dark or not
};

// observingWindows, and whether the comet has a place and reaches the
// minimum altitude at all (as NightReport::reachesMinAltitude).
CometWindows cometWindows(NightSky& sky, const sky::CometBody& comet);

}  // namespace cometpos::night

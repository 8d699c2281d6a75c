/*
 * Finds when a comet can be observed in one night and what the sky looks like then.
 * prepareNightSky must run first: it samples the Sun, keeps the grid's frames and derives the dark
 * stretches, and the comet functions then reuse that NightSky for one comet after another. For
 * each comet, trackComet samples the altitude on the same frames, crossLevel turns samples and
 * extrema into crossings, and windowsOf intersects the high stretches with the dark ones.
 * Searching is done in bare UT days; instants are made for the frames and the results.
 */
#include "night/night.h"

#include <erfam.h>

#include <algorithm>
#include <cmath>

#include "observer/refraction.h"
#include "timescale/delta_t.h"

namespace cometpos::night {

using sky::cometAt;
using sky::CometBody;
using sky::CometPlace;
using sky::moonAt;
using sky::MoonPlace;
using sky::separationDeg;
using sky::SkyFrame;
using sky::skyFrameAt;
using sky::sunAt;
using sky::Viewpoint;

Instant nightInstant(double utDays) { return instantOfDays(utDays, TimeScale::ut1); }
Instant nightInstant(UtDays at) { return instantOf(at); }

double windowDays(const ObservingWindow& window) {
  return daysOn(window.end, TimeScale::ut1) - daysOn(window.start, TimeScale::ut1);
}

// East longitude brings local noon forward in UT: at 90° east the quarter turn is 0.25 day, so the
// night starts at date + 0.25, which is 6h UT, and ends one day later.
Interval nightOf(CivilDay date, const Site& site) {
  const double start = date.days + 0.5 - site.longitudeEastRad / (2.0 * ERFA_DPI);
  return {UtDays(start), UtDays(start + 1.0)};
}

// The result holds a pointer to the viewpoint, which must outlive it because later comet searches
// build new frames through it.
NightSky prepareNightSky(Viewpoint& view, Interval night, const NightSettings& settings) {
  NightSky sky;
  sky.view = &view;
  sky.night = night;
  sky.settings = settings;
  // Used for refinement between grid points. It stores no frame, unlike the sampling function
  // below, so sky.frames stays matched to the grid.
  const auto sunAltitude = [&view](double t) {
    return sunAt(skyFrameAt(view, nightInstant(t))).geometricAltitudeRad * ERFA_DR2D;
  };
  sky.sunAltitude = sampleFunction(
      [&](double t) {
        // Relies on one call for each grid point, in order: trackComet pairs these frames with the
        // samples by position.
        sky.frames.push_back(skyFrameAt(view, nightInstant(t)));
        return sunAt(sky.frames.back()).geometricAltitudeRad * ERFA_DR2D;
      },
      night.start.days, night.end.days);
  sky.sunMaxima = extrema(sky.sunAltitude, sunAltitude, 1.0);
  sky.sunMinima = extrema(sky.sunAltitude, sunAltitude, -1.0);
  // Dark: minus the altitude at or above minus the level.
  Samples depression = sky.sunAltitude;
  // intervalsAbove looks for stretches above a level, so the Sun's altitude is negated: with a
  // level of -18, a Sun at -20 becomes 20, which is at or above 18 and counts as dark.
  for (double& v : depression.values) v = -v;
  // Negation swaps the extrema as well: the Sun's lowest points are the maxima of the depression,
  // and their values must change sign to match the samples.
  std::vector<TimedValue> maxima = sky.sunMinima, minima = sky.sunMaxima;
  for (TimedValue& m : maxima) m.value = -m.value;
  for (TimedValue& m : minima) m.value = -m.value;
  const auto found = crossings(depression, [&](double t) { return -sunAltitude(t); }, -settings.sunBelowDeg,
                               night.start.days, night.end.days, maxima, minima);
  // The grid begins one step before the night, so values[1], not values[0], tells whether the
  // night opens dark.
  sky.dark = intervalsAbove(depression.values[1] >= -settings.sunBelowDeg, found, night.start.days, night.end.days);
  return sky;
}

// The horizontal place is read without a check, hence the need for a viewpoint with a site. The
// Moon's figures are filled in even when the comet has no place; the comet's then keep their
// defaults and haveComet stays false.
MomentFigures figuresAt(Viewpoint& view, const CometBody& comet, const Instant& at) {
  const SkyFrame frame = skyFrameAt(view, at);
  sky::MoonEphemeris alone;  // a moment on its own: eraMoon98 directly
  const MoonPlace moon = moonAt(frame, alone);
  MomentFigures figures;
  figures.moonAltitudeDeg = moon.horizontal.apparentAltitudeRad * ERFA_DR2D;
  figures.moonIlluminatedFraction = moon.illuminatedFraction;
  if (const std::optional<CometPlace> place = cometAt(frame, comet)) {
    figures.haveComet = true;
    figures.altitudeDeg = place->horizontal->apparentAltitudeRad * ERFA_DR2D;
    figures.azimuthDeg = place->horizontal->azimuthRad * ERFA_DR2D;
    figures.elongationDeg = place->elongationDeg;
    figures.m1 = place->m1;
    figures.raIcrsRad = place->place.raRad;
    figures.decIcrsRad = place->place.decRad;
    figures.moonSeparationDeg = separationDeg(moon.directionIcrs, place->place.direction);
  }
  return figures;
}

std::string_view eventName(EventKind kind) {
  switch (kind) {
    case EventKind::sunset: return "sunset";
    case EventKind::civilDusk: return "civil_dusk";
    case EventKind::nauticalDusk: return "nautical_dusk";
    case EventKind::astronomicalDusk: return "astronomical_dusk";
    case EventKind::astronomicalDawn: return "astronomical_dawn";
    case EventKind::nauticalDawn: return "nautical_dawn";
    case EventKind::civilDawn: return "civil_dawn";
    case EventKind::sunrise: return "sunrise";
    case EventKind::cometRise: return "comet_rise";
    case EventKind::cometTransit: return "comet_transit";
    case EventKind::cometSet: return "comet_set";
    case EventKind::windowStart: return "window_start";
    case EventKind::windowEnd: return "window_end";
    case EventKind::best: return "best";
  }
  // Reached only by a value outside the enumeration; the switch has no default.
  return "";
}

namespace {

// Below every horizon: the altitude of a date the orbit gives no place for.
constexpr double kNoPlaceAltitudeDeg = -90.0;

// A missing place becomes a number so that sampling and searching can go on. Callers recognise it
// by exact comparison, so it must be returned unchanged.
double geometricAltitudeDeg(const SkyFrame& frame, const CometBody& comet) {
  const std::optional<CometPlace> place = cometAt(frame, comet);
  return place ? place->horizontal->geometricAltitudeRad * ERFA_DR2D : kNoPlaceAltitudeDeg;
}

double apparentOf(double geometricDeg) {
  return geometricDeg + refractionRad(geometricDeg * ERFA_DD2R) * ERFA_DR2D;
}

// The comet's altitude over the night: geometric on the grid, with its
// extrema; the apparent altitude is an increasing function of it, with the
// same extrema.
struct CometTrack {
  Samples geometric;
  std::vector<TimedValue> maxima, minima;
};

// The grid's start and step are copied from the Sun's samples because the values come from the
// frames stored with them. New frames are computed only where the extrema are refined, between
// grid points.
CometTrack trackComet(NightSky& sky, const CometBody& comet) {
  CometTrack track;
  track.geometric.start = sky.sunAltitude.start;
  track.geometric.step = sky.sunAltitude.step;
  track.geometric.values.reserve(sky.frames.size());
  for (const SkyFrame& frame : sky.frames) track.geometric.values.push_back(geometricAltitudeDeg(frame, comet));
  const auto f = [&](double t) { return geometricAltitudeDeg(skyFrameAt(*sky.view, nightInstant(t)), comet); };
  track.maxima = extrema(track.geometric, f, 1.0);
  track.minima = extrema(track.geometric, f, -1.0);
  return track;
}

// The times stay as they are, since an increasing function moves no extremum.
std::vector<TimedValue> apparent(std::vector<TimedValue> values) {
  for (TimedValue& v : values) v.value = apparentOf(v.value);
  return values;
}

// The crossings of one level, with the side on which the night begins; that side is needed to turn
// crossings into intervals.
struct LevelCrossings {
  std::vector<Crossing> crossings;
  LevelState state = LevelState::crosses;
  bool aboveAtStart = false;
};

template <class F>
LevelCrossings crossLevel(const Samples& samples, F&& f, double level, const Interval& night,
                          const std::vector<TimedValue>& maxima, const std::vector<TimedValue>& minima) {
  LevelCrossings result;
  result.crossings = crossings(samples, f, level, night.start.days, night.end.days, maxima, minima);
  result.aboveAtStart = samples.values[1] >= level;
  // Without a crossing the whole night lies on the side where it began: a comet that starts at 3°
  // and culminates at 8° is alwaysBelow for a level of 10°.
  if (result.crossings.empty()) result.state = result.aboveAtStart ? LevelState::alwaysAbove : LevelState::alwaysBelow;
  return result;
}

// The windows from the comet's track: the comet at or above the minimum
// altitude while the Sun is low, each with its best moment.
std::vector<ObservingWindow> windowsOf(NightSky& sky, const CometBody& comet, const CometTrack& track,
                                       const LevelCrossings& high) {
  const std::vector<Interval> up =
      intervalsAbove(high.aboveAtStart, high.crossings, sky.night.start.days, sky.night.end.days);
  std::vector<ObservingWindow> windows;
  // Both lists cover the same night on the same axis. A comet that dips below the minimum and
  // returns during darkness gives two windows.
  for (const Interval& span : intersect(up, sky.dark)) {
    ObservingWindow window;
    window.start = nightInstant(span.start);
    window.end = nightInstant(span.end);
    // The highest of the ends and the culminations inside.
    TimedValue best{span.start.days, apparentOf(geometricAltitudeDeg(skyFrameAt(*sky.view, window.start), comet))};
    const double endAltitude = apparentOf(geometricAltitudeDeg(skyFrameAt(*sky.view, window.end), comet));
    // The strict comparison keeps the earlier moment when altitudes are equal.
    if (endAltitude > best.value) best = {span.end.days, endAltitude};
    for (const TimedValue& m : track.maxima) {
      // The track's maxima are geometric, so they are refracted before being compared with the
      // ends. A maximum outside the span belongs to another window or to daylight.
      if (m.time > span.start.days && m.time < span.end.days && apparentOf(m.value) > best.value) {
        best = {m.time, apparentOf(m.value)};
      }
    }
    const Instant bestAt = nightInstant(best.time);
    window.best = {EventKind::best, bestAt, figuresAt(*sky.view, comet, bestAt)};
    windows.push_back(window);
  }
  return windows;
}

// The minimum altitude is an apparent one, so samples, refining function and extrema are all
// refracted before the search; mixing in a geometric value would shift the crossings.
LevelCrossings highCrossings(NightSky& sky, const CometBody& comet, const CometTrack& track) {
  Samples high = track.geometric;
  for (double& v : high.values) v = apparentOf(v);
  const auto f = [&](double t) {
    return apparentOf(geometricAltitudeDeg(skyFrameAt(*sky.view, nightInstant(t)), comet));
  };
  return crossLevel(high, f, sky.settings.minAltitudeDeg, sky.night, apparent(track.maxima), apparent(track.minima));
}

}  // namespace

CometWindows cometWindows(NightSky& sky, const CometBody& comet) {
  const CometTrack track = trackComet(sky, comet);
  const LevelCrossings high = highCrossings(sky, comet, track);
  CometWindows found;
  // Tests the unrefracted samples, where the marker for no place is still exact.
  found.hasPlace = std::any_of(track.geometric.values.begin(), track.geometric.values.end(),
                               [](double v) { return v != kNoPlaceAltitudeDeg; });
  // Looks at the whole night, dark or not, so it can be true while windows is empty.
  found.reachesMinAltitude = high.state != LevelState::alwaysBelow;
  found.windows = windowsOf(sky, comet, track, high);
  return found;
}

std::vector<ObservingWindow> observingWindows(NightSky& sky, const CometBody& comet) {
  return cometWindows(sky, comet).windows;
}

// Events are gathered by kind, first the Sun's, then the comet's, then the windows', and put in
// time order only at the end.
NightReport computeNight(NightSky& sky, const CometBody& comet) {
  NightReport report;
  report.night = sky.night;
  report.settings = sky.settings;
  Viewpoint& view = *sky.view;
  const auto event = [&](EventKind kind, const Instant& at) {
    return NightEvent{kind, at, figuresAt(view, comet, at)};
  };

  const auto sunAltitude = [&view](double t) {
    return sunAt(skyFrameAt(view, nightInstant(t))).geometricAltitudeRad * ERFA_DR2D;
  };
  // Ties a level to its two events and to the report field that receives its state, so that one
  // loop serves all four levels.
  struct SunLevel {
    double level;
    EventKind dusk, dawn;
    LevelState* state;
  };
  const SunLevel levels[] = {
      {kSunriseAltitudeDeg, EventKind::sunset, EventKind::sunrise, &report.sunHorizon},
      {kCivilTwilightDeg, EventKind::civilDusk, EventKind::civilDawn, &report.civil},
      {kNauticalTwilightDeg, EventKind::nauticalDusk, EventKind::nauticalDawn, &report.nautical},
      {kAstronomicalTwilightDeg, EventKind::astronomicalDusk, EventKind::astronomicalDawn, &report.astronomical},
  };
  for (const SunLevel& level : levels) {
    const LevelCrossings found =
        crossLevel(sky.sunAltitude, sunAltitude, level.level, sky.night, sky.sunMaxima, sky.sunMinima);
    *level.state = found.state;
    for (const Crossing& c : found.crossings) {
      // A rising crossing is the Sun climbing through the level: at -6° upwards it is civilDawn,
      // downwards civilDusk.
      report.events.push_back(event(c.rising ? level.dawn : level.dusk, nightInstant(c.time)));
    }
  }

  const CometTrack track = trackComet(sky, comet);
  const auto cometAltitude = [&](double t) { return geometricAltitudeDeg(skyFrameAt(view, nightInstant(t)), comet); };
  const auto placed = [&](double v) { return v != kNoPlaceAltitudeDeg; };
  report.placeSomewhere = std::any_of(track.geometric.values.begin(), track.geometric.values.end(), placed);
  report.placeEverywhere = std::all_of(track.geometric.values.begin(), track.geometric.values.end(), placed);
  if (!report.placeEverywhere) report.noPlaceReason = std::string(noPlaceReason(comet));
  // Where the place ends, the altitude drops to kNoPlaceAltitudeDeg: neither
  // that drop nor the last altitude before it is a setting or a culmination.
  const auto atTheEdgeOfThePlace = [&](double t) {
    constexpr double kMinuteDays = 1.0 / 1440.0;
    // Looks one minute to either side of the time; a missing place on either side marks an edge.
    // When every grid sample has a place, the first test ends the check without computing further
    // frames.
    return !report.placeEverywhere && (!placed(cometAltitude(t - kMinuteDays)) || !placed(cometAltitude(t + kMinuteDays)));
  };
  const LevelCrossings horizon =
      crossLevel(track.geometric, cometAltitude, kCometRiseAltitudeDeg, sky.night, track.maxima, track.minima);
  report.cometHorizon = horizon.state;
  for (const Crossing& c : horizon.crossings) {
    // The jump to or from -90° crosses the horizon level numerically, though the comet neither
    // rose nor set.
    if (atTheEdgeOfThePlace(c.time)) continue;
    report.events.push_back(event(c.rising ? EventKind::cometRise : EventKind::cometSet, nightInstant(c.time)));
  }
  for (const TimedValue& m : track.maxima) {
    // The grid reaches one step beyond each end of the night, so a maximum found there may belong
    // to the neighbouring night.
    if (m.time >= sky.night.start.days && m.time <= sky.night.end.days && !atTheEdgeOfThePlace(m.time)) {
      report.events.push_back(event(EventKind::cometTransit, nightInstant(m.time)));
    }
  }

  const LevelCrossings high = highCrossings(sky, comet, track);
  report.reachesMinAltitude = high.state != LevelState::alwaysBelow;
  report.windows = windowsOf(sky, comet, track, high);
  for (const ObservingWindow& w : report.windows) {
    report.events.push_back(event(EventKind::windowStart, w.start));
    // Already carries its figures from windowsOf, so they aren't computed again.
    report.events.push_back(w.best);
    report.events.push_back(event(EventKind::windowEnd, w.end));
  }
  // Stability matters for equal times: when a window is best at its very start, windowStart still
  // comes before best, and a best at the end still comes before windowEnd.
  std::stable_sort(report.events.begin(), report.events.end(), [](const NightEvent& a, const NightEvent& b) {
    return daysOn(a.at, TimeScale::ut1) < daysOn(b.at, TimeScale::ut1);
  });
  return report;
}

}  // namespace cometpos::night

// The sky of one site over a night: the observer's frame at an instant, and
// the observed places of the Sun, the Moon and a comet in it.
#pragma once

#include <optional>

#include "observer/observed_place.h"
#include "observer/site.h"
#include "precise/astrometric.h"
#include "precise/earth.h"
#include "precise/orbit.h"
#include "timescale/instant.h"

namespace cometpos::night {

// What stays the same over the nights of one site: the site with the pole's
// nodes, and the Earth's interpolating evaluator. Not shared between threads.
struct SkySite {
  ObserverCache observer;
  precise::EarthEphemeris earth;
};

SkySite makeSkySite(const Site& site);

// The observer at one instant.
struct SkyFrame {
  Instant at;
  ObserverFrame frame;                 // the site's frame (observer/observed_place.h)
  precise::ObserverState observer;     // the site's barycentric state and the Sun's (BCRS, AU, AU/day)
  double earthBarycentricVelocity[3] = {};  // AU/day, BCRS
};

// The frame at the instant: the Earth from eraEpv00 through the evaluator, the
// site from eraApco with the pole of the cache (3 mas).
SkyFrame skyFrameAt(SkySite& site, const Instant& at);

// The Sun's observed place from the site (observer/observed_place.h: observedSun).
HorizontalPlace sunAt(const SkyFrame& frame);

// The Moon from the site.
struct MoonPlace {
  HorizontalPlace horizontal;
  double directionIcrs[3] = {};     // unit vector, site to the Moon, astrometric (light time), ICRS axes
  double distanceAu = 0.0;          // site to the Moon
  double illuminatedFraction = 0.0; // (1 + cos i) / 2, i the phase angle at the Moon, 0 .. 1
};

// The Moon's topocentric place: ERFA's eraMoon98 (Meeus's series of
// ELP-2000/82, geocentric, GCRS; a few arcseconds, 1900-2100) less the site's
// GCRS position, taken where the light left it (1.3 s earlier: the Moon's
// geocentric and the Earth's barycentric velocities times the light time, so
// that the aberration by the site's barycentric velocity acts as for the
// comet), then the observed-place chain without light deflection. The phase
// angle is the angle at the Moon between the Sun (heliocentric Earth plus the
// Moon's geocentric vector) and the site.
MoonPlace moonAt(const SkyFrame& frame);

// An evaluator of eraMoon98 for many close instants (a table's rows): its
// geocentric position and velocity by cubic Hermite interpolation between
// nodes an hour apart on a grid aligned to 0h TT (within 2 m, 0.001", of
// direct calls: the series' fastest terms have periods of days), one eraMoon98
// call per hour; an instant more than an hour from the last one asked for
// is computed directly. Plain data, owned by the caller; default-constructed
// is empty.
struct MoonEphemeris {
  static constexpr double kNodeDays = 1.0 / 24.0;
  bool haveNodes = false;
  double firstNodeJd = 0.0;      // TT Julian date of the earlier node
  double nodes[2][2][3] = {};    // [node][position, velocity][x, y, z], AU and AU/day, GCRS
  bool haveLastRequest = false;
  double lastRequestJd = 0.0;
};

// The Moon's geocentric position (AU) and velocity (AU/day), GCRS, at the TT
// date tt: eraMoon98, through the evaluator.
void moonGeocentric(MoonEphemeris& ephemeris, TwoPartJd tt, double pv[2][3]);

// moonAt with the Moon's geocentric place from the evaluator.
MoonPlace moonAt(const SkyFrame& frame, MoonEphemeris& ephemeris);

// A comet as the night needs it.
struct CometBody {
  precise::PreparedOrbit orbit;
  std::optional<double> absoluteMagnitude;  // H
  std::optional<double> slope;              // n of 2.5 n log10 r
};

struct CometPlace {
  precise::AstrometricPlace place;  // topocentric, light time, ICRS
  HorizontalPlace horizontal;       // observed, with the Sun's light deflection
  double elongationDeg = 0.0;       // from the Sun, seen from the site
  std::optional<double> m1;         // total magnitude, when H and n are known and it is finite
};

// The comet's topocentric astrometric place (precise/astrometric.h with the
// site's barycentric state) and its observed place. None when the orbit
// gives no place.
std::optional<CometPlace> cometAt(const SkyFrame& frame, const CometBody& comet);

// The angle between two unit vectors, degrees 0 .. 180 (eraSepp).
double separationDeg(const double a[3], const double b[3]);

}  // namespace cometpos::night

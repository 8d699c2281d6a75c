// Where a direction stands in an observer's sky: azimuth and altitude, with
// refraction and airmass; the Sun's altitude for twilight.
#pragma once

#include <erfa.h>

#include <optional>

#include "observer/site.h"
#include "observer/site_state.h"
#include "timescale/instant.h"

namespace cometpos {

// What stays the same for all the rows of one table: the site and the pole's
// nodes. Not shared between threads.
struct ObserverCache {
  Site site;
  CelestialPoleCache pole;
};

ObserverCache makeObserverCache(const Site& site);

// Everything one instant needs, prepared from the cache in about a microsecond.
struct ObserverFrame {
  Instant instant;
  SiteState site;                      // the site in the GCRS at the instant (AU, AU/day)
  double earthHeliocentricAu[3] = {};  // BCRS axes
  eraASTROM astrom{};                  // ERFA's star-independent parameters, refraction zero
  double equationOfOriginsRad = 0.0;   // eo of the pole below (ERA - GAST), radians
};

// The frame at the instant from the Earth's barycentric position and velocity
// (AU, AU/day) and heliocentric position (AU), BCRS axes, at instant.tt (TDB
// taken as TT): eraApco with the pole from the cache (nodes every 2 days,
// interpolated: error 3 mas, 9 mas in eo), theta = eraEra00(ut1),
// s' = eraSp00(tt), no polar motion, refraction constants zero.
ObserverFrame prepareObserverFrame(ObserverCache& cache, const Instant& instant, const double earthBarycentricPv[2][3],
                                   const double earthHeliocentricAu[3]);

enum class LightDeflection {
  none,  // aberration only
  sun,   // the Sun's deflection of a distant source's light (eraLdsun), as for a star
};

// An observed place.
struct HorizontalPlace {
  double azimuthRad = 0.0;            // from north through east, 0 .. 2 pi
  double geometricAltitudeRad = 0.0;  // unrefracted (diurnal aberration included)
  double refractionRad = 0.0;         // refractionRad(geometricAltitudeRad)
  double apparentAltitudeRad = 0.0;   // geometric + refraction
  std::optional<double> airmass;      // airmass(apparentAltitudeRad): empty below the horizon
  // The CIRS place the chain went through before the Earth's rotation
  // (right ascension from the CIO, 0 .. 2 pi, and declination, radians).
  double intermediateRaRad = 0.0;
  double intermediateDecRad = 0.0;
};

// The observed place of a topocentric astrometric direction (ICRS right
// ascension and declination, radians, from the site, light time applied):
// light deflection as asked, aberration by the site's barycentric velocity,
// precession-nutation, Earth rotation and diurnal aberration (ERFA's eraAtciq
// and eraAtioq chain), then refraction (observer/refraction.h). Agrees with
// eraAtco13 (pressure zero) within a few mas before refraction.
HorizontalPlace observedPlace(const ObserverFrame& frame, double raIcrsRad, double decIcrsRad,
                              LightDeflection deflection = LightDeflection::sun);

// The Sun's observed place: its direction from the site, -(earth heliocentric
// + site), through the same chain without deflection. The Sun is taken at the
// instant rather than 8 minutes earlier: it moves about 5 km about the
// barycentre in that time, 0.01".
HorizontalPlace observedSun(const ObserverFrame& frame);

}  // namespace cometpos

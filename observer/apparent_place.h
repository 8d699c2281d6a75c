// The apparent place: right ascension and declination on the true equator
// and equinox of date (what a mount set to the equinox of date wants), from
// the Earth's centre or from a site, and the local apparent hour angle.
#pragma once

#include <erfa.h>

#include "observer/observed_place.h"
#include "observer/site_state.h"
#include "timescale/instant.h"

namespace cometpos {

// A place on the true equator and equinox of date.
struct ApparentPlace {
  double raRad = 0.0;   // right ascension from the true equinox of date, radians, 0 <= RA < 2 pi
  double decRad = 0.0;  // declination from the true equator of date, radians
};

// What an apparent place seen from the Earth's centre needs at one instant.
struct GeocentricFrame {
  eraASTROM astrom{};                 // ERFA's star-independent parameters, the Earth's centre the observer
  double equationOfOriginsRad = 0.0;  // eo (ERA - GAST), radians
};

// The frame at the TT date tt (TDB taken as TT) from the Earth's barycentric
// position and velocity (AU, AU/day) and heliocentric position (AU), BCRS
// axes: eraApci with the pole and eo from the cache (observer/site_state.h:
// 3 mas in the pole, 9 mas in eo against IAU 2006/2000A). Under a
// microsecond while the cache's nodes hold.
GeocentricFrame prepareGeocentricFrame(CelestialPoleCache& pole, TwoPartJd tt, const double earthBarycentricPv[2][3],
                                       const double earthHeliocentricAu[3]);

// The geocentric apparent place of a geocentric astrometric direction (ICRS
// right ascension and declination, radians, light time applied): the Sun's
// deflection of the light as for a distant source (eraLdsun), the annual
// aberration, precession-nutation to the CIRS (ERFA's eraAtciq, the chain of
// eraAtci13), then the right ascension from the equinox, RA = RA(CIRS) - eo.
// Agrees with eraAtci13 and its eo within 0.01" (measured 1900-2100: 6 mas,
// from the cache's pole and eo). The deflection is a star's: for a body on
// the near side of the Sun it overstates the bending, by up to the star's
// own 4.07 mas (1 + cos e) / sin e at elongation e: 0.05" at 10 degrees.
ApparentPlace apparentPlace(const GeocentricFrame& frame, double raIcrsRad, double decIcrsRad);

// The topocentric apparent place of a topocentric astrometric direction (ICRS,
// radians, from the site, light time applied): the same chain with the
// site's frame, whose aberration takes the site's own velocity and so the
// diurnal aberration; no refraction. Agrees with eraAtco13 at zero pressure
// (its observed right ascension less eo, its observed declination) within
// 0.01" (measured 1900-2100: 5 mas).
ApparentPlace apparentPlace(const ObserverFrame& frame, double raIcrsRad, double decIcrsRad);

// The same from the observed place of that direction (observedPlace with the
// Sun's deflection, the frame's), whose chain went through the CIRS place
// already: equal to it to the last bit, without computing it again.
ApparentPlace apparentPlace(const ObserverFrame& frame, const HorizontalPlace& observed);

// The local apparent hour angle of a topocentric apparent place: the local
// apparent sidereal time (ERA + longitude - eo, from the frame) less its
// right ascension. Hours, west positive, -12 to +12: negative before the
// transit. Agrees with eraAtco13's hour angle (zero pressure, no polar
// motion) within 0.5 ms of time times sec(dec) (the pole's few mas turn the
// right ascension by that much): 35 ms half a degree from the pole.
double hourAngleHours(const ObserverFrame& frame, const ApparentPlace& place);

}  // namespace cometpos

// The site's position and velocity in the GCRS, and the celestial pole that
// the Earth's orientation needs, exact or from nodes a few days apart.
#pragma once

#include "observer/site.h"
#include "timescale/instant.h"

namespace cometpos {

// Geocentric position (AU) and velocity (AU/day) of a site, GCRS axes (the
// BCRS axes: add the Earth's barycentric position and velocity for the site's).
struct SiteState {
  double positionAu[3] = {0.0, 0.0, 0.0};
  double velocityAuPerDay[3] = {0.0, 0.0, 0.0};
};

// The celestial intermediate pole: X, Y of the CIP in the GCRS and the CIO
// locator s, radians (IAU 2006/2000A, as eraXys06a gives them); with the
// equation of the origins eo, radians (ERA - GAST, as eraEo06a gives it): the
// right ascension from the true equinox of date is the CIRS one minus eo.
struct CelestialPole {
  double x = 0.0;
  double y = 0.0;
  double s = 0.0;
  double eo = 0.0;
};

// The pole at the TT date tt: eraPnm06a, then X, Y, s and eo from its matrix
// as eraXys06a and eraEo06a take them (tens of microseconds).
CelestialPole celestialPole(TwoPartJd tt);

// The pole's nodes held for one table's computation, refreshed as the dates
// move: X, Y and eo - s every 2 TT days (at J2000 + 2 j days), s + XY/2
// (smooth, unlike s) every 32 days. Not shared between threads.
struct CelestialPoleCache {
  double xyNode = -1e300;  // j of the second of the four nodes held
  double nodes[4][3] = {};  // X, Y, eo - s at each node
  double sNode = -1e300;  // m of the first s node held (at J2000 + 32 m days)
  double sxyFirst = 0.0, sxySecond = 0.0;
};

// The pole at tt by interpolation (cubic through the four X, Y, eo - s nodes
// around tt, linear in s + XY/2) between nodes computed, when tt leaves the
// ones held, from IAU 2006 precession (eraPfw06) and IAU 2000B nutation
// (eraNut00b), combined as eraPnm06a combines them (eraFw2xy, eraFw2m and
// eraEors for eo), s from eraS06. A node costs about 3 us (eraXys06a: 40-50
// us): a table one row a day pays one node every second row, a table one row
// a minute one node in 2880 rows.
// Error against eraXys06a and eraEo06a (IAU 2006/2000A), measured 1900-2100:
// at most 3.1 mas in X and Y (the 2000B nutation 1.2 mas, the rest the
// interpolation, mostly of the 13.7-day nutation term), 0.02 mas in s, 9 mas
// in eo (2 mas from the 2000B nutation; eo carries the nutation in longitude
// times cos(obliquity), X only times its sine).
CelestialPole celestialPole(CelestialPoleCache& cache, TwoPartJd tt);

// The site at the instant, given the pole at instant.tt: eraPvtob with the
// Earth rotation angle eraEra00(ut1), s' = eraSp00(tt), no polar motion,
// rotated to the GCRS by the transpose of eraC2ixys. The velocity is the
// Earth's rotation alone. Agrees with eraC2t06a (zero polar motion) and
// eraGd2gc within 2 cm when the pole is exact.
SiteState siteGcrs(const Site& site, const Instant& instant, const CelestialPole& pole);

// The same with the pole computed exactly (tens of microseconds).
SiteState siteGcrs(const Site& site, const Instant& instant);

}  // namespace cometpos

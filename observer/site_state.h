// The site's position and velocity in the GCRS, and the celestial pole that
// the Earth's orientation needs, computed once a day and interpolated.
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
// locator s, radians (IAU 2006/2000A, as eraXys06a gives them).
struct CelestialPole {
  double x = 0.0;
  double y = 0.0;
  double s = 0.0;
};

// The pole at the TT date tt: eraXys06a (tens of microseconds).
CelestialPole celestialPole(TwoPartJd tt);

// Nodes of the pole one TT day apart (at 2451545.0 + k), refreshed as the
// dates move; the state of one table's computation. Not shared between threads.
struct CelestialPoleCache {
  double nodeDay = -1e300;  // k of the first node held (days from J2000 TT)
  CelestialPole first, second;
};

// The pole at tt by linear interpolation between the day's nodes, computing
// them (two eraXys06a calls, one when moving to the next day) when tt leaves
// the day held. Interpolation error below 0.01 mas in X, Y and s (the largest
// nutation term shorter than a month, 13.7 d, has 0.09" in X).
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

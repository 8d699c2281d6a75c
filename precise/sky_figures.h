// Figures of an astrometric place beyond its direction and distances: the
// position angles a comet's tails follow, galactic coordinates, and the rates
// of change of r and delta.
#pragma once

#include "precise/astrometric.h"

namespace cometpos::precise {

// Position angles on the observer's sky at the comet's astrometric place,
// from the north of the ICRS through east, degrees, 0 <= PA < 360.
struct TailPositionAngles {
  double antisolarDeg = 0.0;      // the extended Sun -> comet radius vector (the ion tail's way)
  double antiVelocityDeg = 0.0;   // the comet's negative heliocentric velocity (the dust tail's rough way)
};

// The position angles of the heliocentric vector at t - tau and of minus the
// heliocentric velocity at t - tau (the place's barycentric velocity less the
// observer state's solar velocity, which the place added to it), each
// projected on the plane of the sky at the place's direction by ERFA's
// position angle from two vectors (eraPap): exact for the vectors given, to
// rounding (against a projection on the local north and east: 3e-6 degree).
// A vector along the line of sight (the Sun behind the comet or behind the
// observer; a comet moving straight at the observer) has no direction on the
// sky: its angle is then 0, and ill-conditioned near it. These are JPL's
// PsAng and PsAMV.
TailPositionAngles tailPositionAngles(const AstrometricPlace& place, const ObserverState& observer);

// Galactic coordinates (IAU 1958 system, as ERFA's eraIcrs2g turns the ICRS
// to it through the Hipparcos values of the pole and origin) of the
// astrometric place. Degrees.
struct GalacticPlace {
  double longitudeDeg = 0.0;  // l, 0 <= l < 360
  double latitudeDeg = 0.0;   // b, -90 .. 90
};

GalacticPlace galacticPlace(const AstrometricPlace& place);

// The rates of change of the place's r and delta with the TT date t of
// observation, km/s (positive: receding from the Sun, from the observer).
struct RangeRates {
  double rdotKmPerS = 0.0;
  double deldotKmPerS = 0.0;
};

// The derivatives of r(t) = |h(t - tau(t))| and delta(t) = |comet(t - tau(t))
// - observer(t)|, the distances the place gives: rdot = (h . vh / r)(1 - tau'),
// deldot = u . (vc (1 - tau') - vo) = c tau', with tau' from lightTimeRate (h,
// vh the heliocentric position and velocity at t - tau, vc the comet's
// barycentric velocity, vo the observer's, u the direction). The factor
// 1 - tau' changes rdot by up to 1e-4 of it. The Sun's barycentric
// acceleration (under 1e-8 AU/day^2) over the light time is left out, as the
// place leaves it out. Against a finite difference of the engine's own places
// a minute apart, 0.01 AU to 270 AU away: within 2e-5 km/s (the difference's
// own error makes 1e-5 at 0.01 AU, the Sun's acceleration 1e-5 at 270 AU).
// JPL's Horizons gives the instantaneous rates at t - tau, h . vh / r and
// u . (vc - vo): they differ from these by about the rate times tau' (1e-5
// and 6e-4 km/s for 1 Ceres on 2000 January 1, 0.2 km/s for a comet near
// both the Sun and the Earth).
RangeRates rangeRates(const AstrometricPlace& place, const ObserverState& observer);

}  // namespace cometpos::precise

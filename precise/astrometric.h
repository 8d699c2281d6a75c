// The astrometric place of a comet: its direction and distance from an
// observer, corrected for light time only.
#pragma once

#include <optional>

#include "precise/earth.h"
#include "precise/orbit.h"
#include "timescale/instant.h"

namespace cometpos::precise {

// Where the observer is at the date of observation t: BCRS positions (AU) and
// velocities (AU/day) of the observer and of the Sun.
struct ObserverState {
  double barycentricPosition[3] = {0.0, 0.0, 0.0};    // observer, AU
  double barycentricVelocity[3] = {0.0, 0.0, 0.0};    // observer, AU/day (for a later aberration)
  double sunBarycentricPosition[3] = {0.0, 0.0, 0.0}; // Sun, AU
  double sunBarycentricVelocity[3] = {0.0, 0.0, 0.0}; // Sun, AU/day
};

// An observer at the Earth's centre: the Earth's barycentric position (AU)
// and velocity (AU/day), and the Sun's as the barycentric minus the
// heliocentric Earth; BCRS, at the Earth's date.
ObserverState geocentricObserver(const EarthState& earth);

// An observer at a site on the Earth: the geocentric observer displaced by
// the site's geocentric position (AU) and velocity (AU/day), GCRS axes (as
// observer/site_state.h gives them); the Sun as for the geocentre.
ObserverState siteObserver(const EarthState& earth, const double sitePositionAu[3],
                           const double siteVelocityAuPerDay[3]);

// The comet's astrometric place.
struct AstrometricPlace {
  double raRad = 0.0;               // right ascension, radians, 0 <= RA < 2 pi (ICRS)
  double decRad = 0.0;              // declination, radians (ICRS)
  double deltaAu = 0.0;             // observer at t to comet at t - tau, AU
  double rAu = 0.0;                 // Sun to comet at t - tau, AU
  double lightTimeDays = 0.0;       // tau, days
  double direction[3] = {0.0, 0.0, 0.0};     // unit vector observer to comet, ICRS
  double heliocentric[3] = {0.0, 0.0, 0.0};  // Sun to comet at t - tau, AU, ICRS axes
  double cometBarycentricVelocity[3] = {0.0, 0.0, 0.0};  // at t - tau, AU/day, BCRS
};

// The astrometric place of the comet at the TT date tt seen by the observer.
//
// The comet is taken where it was when the light left it, at t - tau: its
// barycentric position is the Sun's barycentric position at t - tau plus its
// heliocentric two-body vector at t - tau; the Sun's at t - tau is
// extrapolated linearly from its position and velocity at t (its barycentric
// acceleration is below 1e-8 AU/day^2, so the error is under 5e-11 AU for a
// light time of a day, 2e-6 AU at 20 light-days, 4000 AU away). The light
// time solves tau = |comet(t - tau) - observer(t)| / c by Newton's method with
// the comet's velocity (at most 10 steps, stopping when a step is below 1e-12
// day). No aberration and no light deflection are applied: this is the
// place of astrometric ephemerides (the Minor Planet Center's and JPL's),
// referred to the ICRS (taken as the mean equator and equinox J2000.0).
//
// No result when the orbit gives none at some t - tau, or the light time
// does not converge.
std::optional<AstrometricPlace> astrometricPlace(const PreparedOrbit& orbit, TwoPartJd tt,
                                                 const ObserverState& observer);

// Where a comet is by any motion: its heliocentric position (AU) and
// velocity (AU/day) on the mean equator and equinox J2000.0 at a TT date,
// or none, from a function of the motion it is given (which it may change:
// an integration extended as dates are asked for).
struct HeliocentricSource {
  std::optional<StateVector> (*stateAt)(void* motion, TwoPartJd tt) = nullptr;
  void* motion = nullptr;
};

// The same place with the comet's states from the source (the same
// iteration, the same tolerances), the iteration started at the light time
// guessTauDays (days, >= 0; a sweep of dates passes its last light time
// carried forward by its rate, lightTimeRate). The source is read once at
// t - tau0, tau0 the first light time tried, and the states at the other
// t - tau taken from it by its second-order Taylor series, the acceleration
// the Sun's alone (-k^2 r / r^3); when the iteration moves more than
// kLightTimeReadDays from the state read, the source is read again there.
// The states so taken are within |j| d^3 / 6 + |a_p| d^2 / 2 of the source's
// (d <= kLightTimeReadDays the distance in time, j the jerk, a_p the
// acceleration other than the Sun's; |j| <= 2 k^2 v / r^3): under 3e-13 AU
// for a comet 0.005 AU from the Sun, under 1e-14 AU beyond 0.05 AU with
// perturbations below 2e-4 AU/day^2 (Jupiter's pull 0.04 AU from it). Two-body motion through
// the orbit above gives its places alone; this serves every other motion.
inline constexpr double kLightTimeReadDays = 1e-5;
std::optional<AstrometricPlace> astrometricPlace(const HeliocentricSource& comet, TwoPartJd tt,
                                                 const ObserverState& observer, double guessTauDays = 0.0);

// The elongation: the angle at the observer between the Sun (geometric, at t;
// its motion during the 8 minutes of its light time moves it by under 0.01")
// and the comet's astrometric place. Degrees, 0 to 180.
double elongationDeg(const AstrometricPlace& place, const ObserverState& observer);

// The rate of change of the light time, dtau/dt (dimensionless: days per day
// of TT), of comet(t - tau(t)) - observer(t): tau' = u . rho' / c with
// rho' = vc (1 - tau') - vo (u the direction, vc the comet's barycentric
// velocity at t - tau, vo the observer's at t), solved for tau'; it is
// deldot / c, a few times 1e-4 at most.
double lightTimeRate(const AstrometricPlace& place, const ObserverState& observer);

// The motion of the astrometric place on the sky at t.
struct SkyMotion {
  double arcsecPerMinute = 0.0;   // the rate along the great circle, arc-seconds per minute of TT
  double positionAngleDeg = 0.0;  // its direction from north through east, degrees, 0 <= PA < 360
};

// The sky motion of the place, from the time derivative of the direction of
// comet(t - tau(t)) - observer(t): the comet's velocity at t - tau scaled by
// 1 - dtau/dt, the observer's at t subtracted, the part across the line of
// sight divided by delta (the velocities' change over the row's minutes is
// not needed: this is the derivative itself). Against a finite difference of
// reference places a minute apart it agrees to 1e-5 of the rate and to 0.2
// degree in angle (0.02 degree below 100"/min), from 0.001"/min to a comet
// 0.01 AU away at 500"/min; for a place without motion the angle is 0.
SkyMotion skyMotion(const AstrometricPlace& place, const ObserverState& observer);

// The phase angle: the angle at the comet (at t - tau) between the Sun (at
// t - tau) and the observer (at t), the geometric triangle of r, delta and
// the observer's distance from the Sun. Degrees, 0 to 180. The Sun's
// direction as the comet sees it, displaced by the aberration of the comet's
// own motion (up to v/c, 0.004 degree at 20 km/s), is not taken: JPL's
// Horizons takes it in both its phase angle and its S-T-O.
double phaseAngleDeg(const AstrometricPlace& place);

// The total magnitude m1 = H + 5 log10(delta) + 2.5 n log10(r), the usual
// law of a comet's brightness (H the absolute magnitude, n the activity
// exponent; delta and r in AU, both > 0 or the result is not finite).
double totalMagnitude(double h, double n, double deltaAu, double rAu);

}  // namespace cometpos::precise

/*
 * Derives secondary figures from a finished astrometric place: the tails' position angles,
 * galactic coordinates and the rates of r and delta. The first and last also need the observer
 * state, which must be the one the place was computed with, because the comet's heliocentric
 * velocity is recovered by taking that state's solar velocity off the place's barycentric one.
 * Nothing is kept between calls.
 */
#include "precise/sky_figures.h"

#include <erfa.h>
#include <erfam.h>

#include "text/number_format.h"

namespace cometpos::precise {

namespace {

// ERFA_DAU is in metres, so this is 149597870.7 km / 86400 s, about 1731.457 km/s for 1 AU/day.
constexpr double kKmPerSPerAuPerDay = ERFA_DAU / 1000.0 / ERFA_DAYSEC;

// The comet's heliocentric velocity at t - tau, AU/day.
void heliocentricVelocity(const AstrometricPlace& place, const ObserverState& obs, double v[3]) {
  for (int i = 0; i < 3; ++i) v[i] = place.cometBarycentricVelocity[i] - obs.sunBarycentricVelocity[i];
}

// The position angle of the vector b projected on the sky at the unit
// direction u: degrees, 0 <= PA < 360.
double projectedPositionAngleDeg(const double u[3], const double b[3]) {
  // eraPap declares its vector parameters without const, so it is given copies.
  double a[3] = {u[0], u[1], u[2]};
  double c[3] = {b[0], b[1], b[2]};
  // eraPap answers in -pi to pi and eraAnp moves that to 0 to 2 pi: -90 degrees becomes 270. The
  // wrap after scaling covers a product that rounds up to 360.
  const double pa = eraAnp(eraPap(a, c)) * ERFA_DR2D;
  return wrapDegrees(pa);
}

}  // namespace

TailPositionAngles tailPositionAngles(const AstrometricPlace& place, const ObserverState& obs) {
  double v[3];
  heliocentricVelocity(place, obs, v);
  const double minusV[3] = {-v[0], -v[1], -v[2]};
  TailPositionAngles angles;
  angles.antisolarDeg = projectedPositionAngleDeg(place.direction, place.heliocentric);
  angles.antiVelocityDeg = projectedPositionAngleDeg(place.direction, minusV);
  return angles;
}

GalacticPlace galacticPlace(const AstrometricPlace& place) {
  double l = 0.0, b = 0.0;
  eraIcrs2g(place.raRad, place.decRad, &l, &b);
  GalacticPlace g;
  g.longitudeDeg = wrapDegrees(l * ERFA_DR2D);
  g.latitudeDeg = b * ERFA_DR2D;
  return g;
}

RangeRates rangeRates(const AstrometricPlace& place, const ObserverState& obs) {
  const double tauRate = lightTimeRate(place, obs);
  double vh[3];
  heliocentricVelocity(place, obs, vh);
  const double* h = place.heliocentric;
  const double* u = place.direction;
  const double* vc = place.cometBarycentricVelocity;
  const double* vo = obs.barycentricVelocity;
  double deldot = 0.0;
  for (int i = 0; i < 3; ++i) deldot += u[i] * (vc[i] * (1.0 - tauRate) - vo[i]);
  RangeRates rates;
  // h . vh / r is the radial part of the velocity, so rAu must not be zero.
  rates.rdotKmPerS = (h[0] * vh[0] + h[1] * vh[1] + h[2] * vh[2]) / place.rAu * (1.0 - tauRate) * kKmPerSPerAuPerDay;
  rates.deldotKmPerS = deldot * kKmPerSPerAuPerDay;
  return rates;
}

}  // namespace cometpos::precise

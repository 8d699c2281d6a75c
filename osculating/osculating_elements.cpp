/*
 * Turns a heliocentric position and velocity into orbital elements, with a separate rotation for
 * states still on the equator. osculatingElements takes the shape and angles from the angular
 * momentum and the eccentricity vector, then the time since perihelion from
 * daysFromPerihelionOfState, or from the node on a circle. Its input must already be on ecliptic
 * axes, because inclination and node are read straight off h.
 */
#include "osculating/osculating_elements.h"

#include <erfa.h>
#include <erfam.h>

#include <cmath>

namespace cometpos::osculating {

namespace {

// Degrees 0 <= angle < 360 of an angle in radians.
double degrees360(double radians) {
  // An angle just under 2 pi can round up to 360 in the product, which then folds to 0.
  const double degrees = eraAnp(radians) * ERFA_DR2D;
  return degrees >= 360.0 ? 0.0 : degrees;
}

}  // namespace

precise::StateVector eclipticOfEquatorialJ2000(const precise::StateVector& equatorial) {
  double rotation[3][3];
  eraIr(rotation);
  eraRx(eraObl80(ERFA_DJ00, 0.0), rotation);
  precise::StateVector ecliptic;
  double position[3] = {equatorial.position[0], equatorial.position[1], equatorial.position[2]};
  double velocity[3] = {equatorial.velocity[0], equatorial.velocity[1], equatorial.velocity[2]};
  eraRxp(rotation, position, ecliptic.position);
  eraRxp(rotation, velocity, ecliptic.velocity);
  return ecliptic;
}

double daysFromPerihelionOfState(double r, double sigma, double q, double e, double mu) {
  // beta is mu / a, and its sign picks the conic: q = 1, e = 0.5 gives a = 2 and beta = mu / 2,
  // while e = 1 gives exactly 0.
  const double beta = mu * (1.0 - e) / q;
  double s;
  if (beta > 0.0) {
    const double root = std::sqrt(beta);
    const double sinE = root * sigma / (mu * e);
    const double cosE = 1.0 - beta * (r - q) / (mu * e);
    s = std::atan2(sinE, cosE) / root;
  } else if (beta < 0.0) {
    const double root = std::sqrt(-beta);
    s = std::asinh(root * sigma / (mu * e)) / root;
  } else {
    s = sigma / (mu * e);
  }
  double c2 = 0.0, c3 = 0.0;
  precise::stumpff(beta * s * s, c2, c3);
  return q * s + mu * e * s * s * s * c3;
}

std::optional<precise::EclipticJ2000Elements> osculatingElements(const precise::StateVector& state,
                                                                 TwoPartJd tt, double mu) {
  double p[3] = {state.position[0], state.position[1], state.position[2]};
  double v[3] = {state.velocity[0], state.velocity[1], state.velocity[2]};
  for (int i = 0; i < 3; ++i) {
    if (!std::isfinite(p[i]) || !std::isfinite(v[i])) return std::nullopt;
  }
  const double r = eraPm(p);
  double h[3];
  eraPxp(p, v, h);
  const double hSize = eraPm(h);
  if (!(r > 0.0) || !(hSize > 0.0) || !(mu > 0.0)) return std::nullopt;

  // The eccentricity vector, v x h / mu - r / |r|.
  double vh[3], eccentricity[3];
  eraPxp(v, h, vh);
  for (int i = 0; i < 3; ++i) eccentricity[i] = vh[i] / mu - p[i] / r;
  const double e = eraPm(eccentricity);

  precise::EclipticJ2000Elements elements;
  elements.e = e;
  elements.q = hSize * hSize / (mu * (1.0 + e));
  const double across = std::hypot(h[0], h[1]);
  elements.inclinationDeg = std::atan2(across, h[2]) * ERFA_DR2D;
  // With h along the z axis, atan2 of signed zeros could return pi, so the node is set to 0
  // outright.
  const double node = across > 0.0 ? std::atan2(h[0], -h[1]) : 0.0;
  elements.ascendingNodeDeg = degrees360(node);

  // The node's direction and the one 90 degrees ahead of it in the plane.
  double toNode[3] = {std::cos(node), std::sin(node), 0.0};
  double hUnit[3], ahead[3];
  eraSxp(1.0 / hSize, h, hUnit);
  eraPxp(hUnit, toNode, ahead);
  // Below this the direction of the eccentricity vector is rounding noise, and
  // daysFromPerihelionOfState would divide by a vanishing e.
  const bool circle = e < 1e-12;
  elements.argPerihelionDeg =
      circle ? 0.0 : degrees360(std::atan2(eraPdp(eccentricity, ahead), eraPdp(eccentricity, toNode)));

  double dt;
  if (circle) {
    // On a circle the time from the node: the argument of latitude over the mean motion.
    const double latitude = std::atan2(eraPdp(p, ahead), eraPdp(p, toNode));
    dt = latitude / std::sqrt(mu / (r * r * r));
  } else {
    dt = daysFromPerihelionOfState(r, eraPdp(p, v), elements.q, e, mu);
  }
  // Finite input can still overflow in the products above, so the results are tested too.
  if (!std::isfinite(dt) || !std::isfinite(elements.q) || !std::isfinite(e)) return std::nullopt;
  // Only jd2 takes the shift, so jd1 keeps its value; dt = 10 puts perihelion 10 days before tt.
  elements.perihelionTt = TwoPartJd{tt.jd1, tt.jd2 - dt};
  return elements;
}

}  // namespace cometpos::osculating

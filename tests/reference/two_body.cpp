#include "tests/reference/two_body.h"

#include <cmath>

namespace reference {

namespace {

// Stumpff functions C(z) and S(z), with series near z = 0.
void stumpff(double z, double& c, double& s) {
  if (std::fabs(z) < 1e-3) {
    c = 0.5 - z / 24.0 + z * z / 720.0 - z * z * z / 40320.0;
    s = 1.0 / 6.0 - z / 120.0 + z * z / 5040.0 - z * z * z / 362880.0;
  } else if (z > 0) {
    const double r = std::sqrt(z);
    c = (1.0 - std::cos(r)) / z;
    s = (r - std::sin(r)) / (r * r * r);
  } else {
    const double r = std::sqrt(-z);
    c = (std::cosh(r) - 1.0) / (-z);
    s = (std::sinh(r) - r) / (r * r * r);
  }
}

}  // namespace

PlaneState twoBody(double e, double q, double t, double k) {
  const double mu = k * k;
  const double alpha = (1.0 - e) / q;  // 1/a
  const double target = std::sqrt(mu) * std::fabs(t);

  // Universal Kepler equation from perihelion (no radial velocity there):
  // F(chi) = e chi^3 S(alpha chi^2) + q chi - sqrt(mu) |t|, increasing, F' = r.
  const auto timeOf = [&](double chi, double& radius) {
    double c, s;
    const double z = alpha * chi * chi;
    stumpff(z, c, s);
    radius = q + e * chi * chi * c;
    return e * chi * chi * chi * s + q * chi - target;
  };
  double lo = 0.0, hi = target / q + 1e-12, radius = q;
  while (timeOf(hi, radius) < 0.0) {
    lo = hi;
    hi *= 2.0;
  }
  // Newton's method inside the bracket; a bisection wherever the Newton step
  // leaves the bracket or shrinks less than half as fast as the step before
  // last (far out on a hyperbola Newton alone creeps down the exponential).
  double chi = 0.5 * (lo + hi), step = hi - lo, stepBefore = step;
  for (int i = 0; i < 400; ++i) {
    const double value = timeOf(chi, radius);
    if (value > 0) hi = chi; else lo = chi;
    double next = chi - value / radius;
    if (!(next > lo && next < hi) || std::fabs(next - chi) > 0.5 * stepBefore) {
      next = 0.5 * (lo + hi);
    }
    stepBefore = step;
    step = std::fabs(next - chi);
    if (std::fabs(next - chi) <= 1e-16 * std::fabs(chi) || hi - lo <= 1e-16 * hi) {
      chi = next;
      break;
    }
    chi = next;
  }
  double c, s;
  stumpff(alpha * chi * chi, c, s);
  const double f = 1.0 - chi * chi * c / q;
  const double g = std::fabs(t) - chi * chi * chi * s / std::sqrt(mu);
  const double speed = std::sqrt(mu * (1.0 + e) / q);
  const double x = f * q;
  const double y = g * speed;
  const double anomaly = std::atan2(y, x);
  return {t < 0 ? -anomaly : anomaly, std::hypot(x, y)};
}

PlaneState barker(double q, double t, double k) {
  // s^3 + 3 s = W with s = tan(v/2) and W = 3 k t / sqrt(2 q^3).
  const double w = 3.0 * k * t / std::sqrt(2.0 * q * q * q);
  const double root = std::sqrt(w * w / 4.0 + 1.0);
  const double s = std::cbrt(w / 2.0 + root) + std::cbrt(w / 2.0 - root);
  return {2.0 * std::atan(s), q * (1.0 + s * s)};
}

}  // namespace reference

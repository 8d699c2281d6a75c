// An independent two-body reference for the tests: the Kepler equation of
// each conic (elliptic, parabolic, hyperbolic) solved in long double by a
// bracketed Newton iteration, and the orbit turned to the equator by explicit
// rotations. Slow and plain on purpose.
#pragma once

#include <cmath>

namespace cometpos::precise::test {

using LD = long double;

struct ReferenceElements {
  LD q, e, wDeg, nodeDeg, incDeg;
};

struct Vec3L {
  LD x, y, z;
};

inline constexpr LD kPiL = 3.14159265358979323846264338327950288L;
inline constexpr LD kGaussL = 0.01720209895L;
inline constexpr LD kObliquityJ2000L = 84381.448L / 3600.0L * kPiL / 180.0L;

// x - sin x and sinh x - x without cancellation for small x.
inline LD xMinusSin(LD x) {
  if (std::fabs(x) > 0.5L) return x - std::sin(x);
  LD term = x * x * x / 6.0L, sum = 0.0L;
  for (int k = 1; k < 20; ++k) {
    sum += term;
    term *= -x * x / ((2.0L * k + 2.0L) * (2.0L * k + 3.0L));
  }
  return sum;
}
inline LD sinhMinusX(LD x) {
  if (std::fabs(x) > 0.5L) return std::sinh(x) - x;
  LD term = x * x * x / 6.0L, sum = 0.0L;
  for (int k = 1; k < 20; ++k) {
    sum += term;
    term *= x * x / ((2.0L * k + 2.0L) * (2.0L * k + 3.0L));
  }
  return sum;
}

// Root of an increasing function F on [lo, hi] by Newton's method, bisecting
// whenever Newton leaves the bracket.
template <class F, class D>
LD solveIncreasing(F f, D df, LD lo, LD hi, LD start) {
  LD x = (start > lo && start < hi) ? start : 0.5L * (lo + hi);
  for (int i = 0; i < 400; ++i) {
    const LD v = f(x);
    if (v == 0.0L) return x;
    if (v < 0.0L) lo = x; else hi = x;
    LD next = x - v / df(x);
    if (!(next > lo && next < hi)) next = 0.5L * (lo + hi);
    if (std::fabs(next - x) <= 1e-19L * std::fabs(next) || hi - lo <= 1e-19L * std::fabs(hi)) return next;
    x = next;
  }
  return x;
}

// Real root of a s + b s^3 = m (a, b > 0), the start for near-parabolic orbits.
inline LD cubicStart(LD a, LD b, LD m) {
  if (b == 0.0L) return m / a;  // the circle: E = M
  const LD p = a / b, r = m / b;  // s^3 + p s = r
  const LD k = std::sqrt(p / 3.0L);
  return 2.0L * k * std::sinh(std::asinh(r / (2.0L * k * k * k)) / 3.0L);
}

// Heliocentric position in the orbit plane (x toward perihelion), AU, dt days
// after perihelion.
inline void planePosition(const ReferenceElements& el, LD dt, LD& x, LD& y) {
  const LD mu = kGaussL * kGaussL, q = el.q, e = el.e;
  if (e == 1.0L) {
    // Barker: D + D^3/3 = sqrt(mu / (2 q^3)) dt, D = tan(nu / 2).
    const LD b = std::sqrt(mu / (2.0L * q * q * q)) * dt;
    const LD d = 2.0L * std::sinh(std::asinh(1.5L * b) / 3.0L);
    x = q * (1.0L - d * d);
    y = 2.0L * q * d;
  } else if (e < 1.0L) {
    const LD a = q / (1.0L - e);
    LD m = std::sqrt(mu / (a * a * a)) * dt;
    m = std::remainder(m, 2.0L * kPiL);
    const LD sign = m < 0.0L ? -1.0L : 1.0L;
    m = std::fabs(m);
    auto f = [&](LD E) { return (1.0L - e) * E + e * xMinusSin(E) - m; };
    auto df = [&](LD E) { const LD h = std::sin(0.5L * E); return (1.0L - e) + 2.0L * e * h * h; };
    const LD E = sign * solveIncreasing(f, df, 0.0L, kPiL, cubicStart(1.0L - e, e / 6.0L, m));
    const LD h = std::sin(0.5L * E);
    x = q - 2.0L * a * h * h;
    y = std::sqrt(a * q * (1.0L + e)) * std::sin(E);
  } else {
    const LD a = q / (e - 1.0L);
    LD m = std::sqrt(mu / (a * a * a)) * dt;
    const LD sign = m < 0.0L ? -1.0L : 1.0L;
    m = std::fabs(m);
    auto f = [&](LD H) { return (e - 1.0L) * H + e * sinhMinusX(H) - m; };
    auto df = [&](LD H) { const LD h = std::sinh(0.5L * H); return (e - 1.0L) + 2.0L * e * h * h; };
    const LD hi = std::asinh(m / (e - 1.0L)) * (1.0L + 1e-15L) + 1e-30L;
    const LD H = sign * solveIncreasing(f, df, 0.0L, hi, cubicStart(e - 1.0L, e / 6.0L, m));
    const LD h = std::sinh(0.5L * H);
    x = q - 2.0L * a * h * h;
    y = std::sqrt(a * q * (e + 1.0L)) * std::sinh(H);
  }
}

inline Vec3L rotateZ(Vec3L v, LD angle) {
  const LD c = std::cos(angle), s = std::sin(angle);
  return {c * v.x - s * v.y, s * v.x + c * v.y, v.z};
}
inline Vec3L rotateX(Vec3L v, LD angle) {
  const LD c = std::cos(angle), s = std::sin(angle);
  return {v.x, c * v.y - s * v.z, s * v.y + c * v.z};
}

// A vector of the orbit plane (x toward perihelion) on the mean equator and
// equinox J2000.0: rotations by omega, i, Omega, then the obliquity.
inline Vec3L planeToEquatorJ2000(const ReferenceElements& el, Vec3L v) {
  const LD d2r = kPiL / 180.0L;
  v = rotateZ(v, el.wDeg * d2r);
  v = rotateX(v, el.incDeg * d2r);
  v = rotateZ(v, el.nodeDeg * d2r);
  return rotateX(v, kObliquityJ2000L);
}

inline Vec3L referenceHeliocentric(const ReferenceElements& el, LD dt) {
  LD x, y;
  planePosition(el, dt, x, y);
  return planeToEquatorJ2000(el, {x, y, 0.0L});
}

inline LD norm(Vec3L v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
inline Vec3L sub(Vec3L a, Vec3L b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline LD dot(Vec3L a, Vec3L b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3L cross(Vec3L a, Vec3L b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// The angle between two vectors, radians (atan2 form, exact for small angles).
inline LD angleBetween(Vec3L a, Vec3L b) { return std::atan2(norm(cross(a, b)), dot(a, b)); }

}  // namespace cometpos::precise::test

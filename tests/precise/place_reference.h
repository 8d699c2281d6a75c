// An astrometric place built for the tests alone: the comet by the per-conic
// Kepler equations in long double (kepler_reference.h), the Earth and the Sun
// by eraEpv00 at every date needed (the Sun at t - tau itself, not
// extrapolated), and the light time by plain fixed-point iteration.
#pragma once

#include <erfa.h>

#include <cmath>

#include "tests/precise/kepler_reference.h"
#include "timescale/instant.h"

namespace cometpos::precise::test {

// The geocentric comet: its vector from the Earth's centre at t to the comet
// at t - tau and its heliocentric vector at t - tau (AU, J2000 equator),
// their lengths delta and r (AU) and the light time tau (days).
struct ReferencePlace {
  Vec3L d;
  Vec3L helio;
  LD delta, r, tau;
};

inline constexpr LD kLightDaysPerAu = 149597870700.0L / (299792458.0L * 86400.0L);

// The place at the TT date t of the comet of the elements, perihelion at that
// TT date, seen from the Earth's centre or from a point displaced from it by
// `site` (AU, GCRS axes).
inline ReferencePlace referencePlace(const ReferenceElements& el, TwoPartJd perihelion, TwoPartJd t,
                                     Vec3L site = {0.0L, 0.0L, 0.0L}) {
  double pvh[2][3], pvb[2][3];
  (void)eraEpv00(t.jd1, t.jd2, pvh, pvb);
  const Vec3L earth{pvb[0][0] + site.x, pvb[0][1] + site.y, pvb[0][2] + site.z};
  const LD dt = (static_cast<LD>(t.jd1) - perihelion.jd1) + (static_cast<LD>(t.jd2) - perihelion.jd2);
  ReferencePlace p{};
  LD tau = 0.0L;
  for (int i = 0; i < 100; ++i) {
    p.helio = referenceHeliocentric(el, dt - tau);
    (void)eraEpv00(t.jd1, t.jd2 - static_cast<double>(tau), pvh, pvb);
    const Vec3L sun{static_cast<LD>(pvb[0][0]) - pvh[0][0], static_cast<LD>(pvb[0][1]) - pvh[0][1],
                    static_cast<LD>(pvb[0][2]) - pvh[0][2]};
    p.d = sub({sun.x + p.helio.x, sun.y + p.helio.y, sun.z + p.helio.z}, earth);
    p.delta = norm(p.d);
    const LD next = p.delta * kLightDaysPerAu;
    const bool done = std::fabs(next - tau) < 1e-15L;
    p.tau = tau;
    tau = next;
    if (done) break;
  }
  p.r = norm(p.helio);
  return p;
}

}  // namespace cometpos::precise::test

namespace cometpos::precise::test {

// Parabola-like elements (e = 0.95, ecliptic and equinox J2000.0, degrees)
// of a comet at perihelion 0.01 AU from the Earth at t0: its perihelion
// point is the Earth's heliocentric position plus 0.01 AU, out of the
// ecliptic.
struct CloseApproach {
  LD q, omegaDeg, nodeDeg, incDeg;
};

inline CloseApproach closeApproachAt(TwoPartJd t0) {
  double pvh[2][3], pvb[2][3];
  (void)eraEpv00(t0.jd1, t0.jd2, pvh, pvb);
  const Vec3L earthEcliptic = rotateX({pvh[0][0], pvh[0][1], pvh[0][2]}, -kObliquityJ2000L);
  const Vec3L offset{0.3L, -0.5L, 0.81L};
  const LD scale = 0.01L / norm(offset);
  const Vec3L perihelion{earthEcliptic.x + scale * offset.x, earthEcliptic.y + scale * offset.y,
                         earthEcliptic.z + scale * offset.z};
  const LD q = norm(perihelion);
  const Vec3L p{perihelion.x / q, perihelion.y / q, perihelion.z / q};
  Vec3L w = cross(p, {0.0L, 0.6L, 1.0L});
  const LD wn = norm(w);
  w = {w.x / wn, w.y / wn, w.z / wn};
  const LD inc = std::acos(w.z);
  const LD node = std::atan2(w.x, -w.y);
  const Vec3L toNode{std::cos(node), std::sin(node), 0.0L};
  const LD omega = std::atan2(dot(p, cross(w, toNode)), dot(p, toNode));
  const LD r2d = 180.0L / kPiL;
  return {q, omega * r2d, node * r2d, inc * r2d};
}

}  // namespace cometpos::precise::test

/*
 * Turns a comet's orbital elements and a Julian date into right ascension, declination and
 * distances. The two-body position in the orbit plane is rotated to the ecliptic, then to the
 * equator, and precessed to J2000.0 if the elements refer to B1950.0. Subtracting the Earth's
 * position then gives the direction, so both vectors must be heliocentric, in AU and on the same
 * axes.
 */
#include "tests/reference/sky_reference.h"

#include <erfa.h>

#include <cmath>

#include "tests/reference/two_body.h"

namespace reference {

namespace {

constexpr double kDegree = M_PI / 180.0;
constexpr double kObliquityB1950 = 23.4457889 * kDegree;  // mean obliquity of B1950.0
constexpr double kLightDaysPerAu = 499.004783836 / 86400.0;

}  // namespace

void precessionB1950ToJ2000(double matrix[3][3]) {
  double d1, d2, toB1950[3][3];
  eraEpb2jd(1950.0, &d1, &d2);
  eraPmat76(d1, d2, toB1950);  // J2000.0 mean -> mean of B1950.0
  // The inverse of a rotation is its transpose.
  eraTr(toB1950, matrix);
}

void cometHeliocentric(const Elements& el, double jd, double position[3]) {
  const PlaneState s = twoBody(el.e, el.q, jd - el.perihelionJd);
  const double x = s.radius * std::cos(s.trueAnomaly), y = s.radius * std::sin(s.trueAnomaly);
  // Orbit plane -> ecliptic of B1950.0: rotations by omega, i and Omega.
  const double w = el.argOfPerihelion * kDegree, n = el.ascendingNode * kDegree,
               i = el.inclination * kDegree;
  const double u[3] = {x * std::cos(w) - y * std::sin(w), x * std::sin(w) + y * std::cos(w), 0.0};
  // u[2] is zero, so its terms in the tilt by i drop out.
  const double v[3] = {u[0], u[1] * std::cos(i), u[1] * std::sin(i)};
  const double ecl[3] = {v[0] * std::cos(n) - v[1] * std::sin(n),
                         v[0] * std::sin(n) + v[1] * std::cos(n), v[2]};
  // Ecliptic -> mean equator of its equinox; from B1950.0 then precession to J2000.0.
  const double obliquity = el.equinox2000 ? eraObl80(2451545.0, 0.0) : kObliquityB1950;
  const double c = std::cos(obliquity), s1 = std::sin(obliquity);
  double equ[3] = {ecl[0], ecl[1] * c - ecl[2] * s1, ecl[1] * s1 + ecl[2] * c};
  if (el.equinox2000) {
    eraCp(equ, position);
    return;
  }
  double toJ2000[3][3];
  precessionB1950ToJ2000(toJ2000);
  eraRxp(toJ2000, equ, position);
}

SkyPlace astrometricPlace(const Elements& el, double jd, bool withLightTime) {
  double pvh[2][3], pvb[2][3];
  eraEpv00(jd, 0.0, pvh, pvb);  // the Earth, heliocentric, AU, ICRS-aligned
  double comet[3], geo[3];
  cometHeliocentric(el, jd, comet);
  eraPmp(comet, pvh[0], geo);
  SkyPlace place;
  // Both distances are taken before the light-time loop, so they hold for jd itself even with
  // withLightTime.
  place.earthDistance = eraPm(geo);
  place.sunDistance = eraPm(comet);
  if (withLightTime) {
    double tau = 0.0;
    for (int pass = 0; pass < 5; ++pass) {
      // The Earth stays at jd while the comet moves back by tau: 2 AU gives about 0.01155 days.
      tau = eraPm(geo) * kLightDaysPerAu;
      double emitted[3];
      cometHeliocentric(el, jd - tau, emitted);
      eraPmp(emitted, pvh[0], geo);
    }
  }
  double ra, dec;
  eraC2s(geo, &ra, &dec);
  // eraC2s gives -pi to pi; eraAnp brings -0.1 to about 6.183.
  place.rightAscension = eraAnp(ra);
  place.declination = dec;
  return place;
}

}  // namespace reference

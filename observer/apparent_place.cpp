/*
 * Takes ICRS directions to right ascension and declination of date, and from there to an hour
 * angle. A caller prepares a frame for one instant and can reuse it for many directions; the
 * geocentric and the site overload run the same ERFA chain and differ only in the frame they hand
 * it. The pole cache passed in is the one thing changed between calls.
 */
#include "observer/apparent_place.h"

#include <erfam.h>

namespace cometpos {

GeocentricFrame prepareGeocentricFrame(CelestialPoleCache& pole, TwoPartJd tt, const double earthBarycentricPv[2][3],
                                       const double earthHeliocentricAu[3]) {
  const CelestialPole p = celestialPole(pole, tt);
  double ebpv[2][3], ehp[3];
  // eraApci takes its arrays as non-const pointers, so the const inputs are copied.
  for (int i = 0; i < 3; ++i) {
    ebpv[0][i] = earthBarycentricPv[0][i];
    ebpv[1][i] = earthBarycentricPv[1][i];
    ehp[i] = earthHeliocentricAu[i];
  }
  GeocentricFrame frame;
  eraApci(tt.jd1, tt.jd2, ebpv, ehp, p.x, p.y, p.s, &frame.astrom);
  frame.equationOfOriginsRad = p.eo;
  return frame;
}

namespace {

// The apparent place of a CIRS place: its right ascension from the equinox.
ApparentPlace fromIntermediate(double ri, double di, double eo) {
  ApparentPlace place;
  // The difference can fall below zero or past a full turn: ri = 0.001 with eo = 0.003 gives
  // -0.002, wrapped to 6.2812.
  place.raRad = eraAnp(ri - eo);
  place.decRad = di;
  return place;
}

ApparentPlace fromCirs(const eraASTROM& frameAstrom, double eo, double raIcrsRad, double decIcrsRad) {
  // eraAtciq wants a non-const frame, hence the copy. The four zeros are proper motion, parallax
  // and radial velocity.
  eraASTROM astrom = frameAstrom;
  double ri = 0.0, di = 0.0;
  eraAtciq(raIcrsRad, decIcrsRad, 0.0, 0.0, 0.0, 0.0, &astrom, &ri, &di);
  return fromIntermediate(ri, di, eo);
}

}  // namespace

ApparentPlace apparentPlace(const GeocentricFrame& frame, double raIcrsRad, double decIcrsRad) {
  return fromCirs(frame.astrom, frame.equationOfOriginsRad, raIcrsRad, decIcrsRad);
}

ApparentPlace apparentPlace(const ObserverFrame& frame, double raIcrsRad, double decIcrsRad) {
  return fromCirs(frame.astrom, frame.equationOfOriginsRad, raIcrsRad, decIcrsRad);
}

ApparentPlace apparentPlace(const ObserverFrame& frame, const HorizontalPlace& observed) {
  return fromIntermediate(observed.intermediateRaRad, observed.intermediateDecRad, frame.equationOfOriginsRad);
}

double hourAngleHours(const ObserverFrame& frame, const ApparentPlace& place) {
  // eral is the Earth rotation angle plus the longitude: the local sidereal
  // time from the CIO; less eo, from the equinox.
  const double localSiderealTime = frame.astrom.eral - frame.equationOfOriginsRad;
  // Wrapped to half a turn either side: a sidereal time of 0.1 less a right ascension of 6.2 is
  // -6.1, which becomes 0.183 rad or +0.70 h.
  return eraAnpm(localSiderealTime - place.raRad) * 12.0 / ERFA_DPI;
}

}  // namespace cometpos

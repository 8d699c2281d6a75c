/*
 * Turns an ICRS direction into azimuth and altitude in two stages. prepareObserverFrame does the
 * work that depends on time and site, and its frame can then serve many directions at that
 * instant. observedPlace and observedSun reach CIRS right ascension and declination by different
 * routes, then meet in fromIntermediate, which applies the Earth's rotation first and refraction
 * last. Only the cache is modified on the way; a finished frame is read as const.
 */
#include "observer/observed_place.h"

#include <erfam.h>

#include <cmath>

#include "observer/refraction.h"

namespace cometpos {

ObserverCache makeObserverCache(const Site& site) { return ObserverCache{site, CelestialPoleCache{}}; }

ObserverFrame prepareObserverFrame(ObserverCache& cache, const Instant& instant, const double earthBarycentricPv[2][3],
                                   const double earthHeliocentricAu[3]) {
  ObserverFrame frame;
  frame.instant = instant;
  const CelestialPole pole = celestialPole(cache.pole, instant.tt);
  frame.equationOfOriginsRad = pole.eo;
  // eraApco takes non-const arrays, so the caller's vectors are copied.
  double ebpv[2][3], ehp[3];
  for (int i = 0; i < 3; ++i) {
    ebpv[0][i] = earthBarycentricPv[0][i];
    ebpv[1][i] = earthBarycentricPv[1][i];
    ehp[i] = earthHeliocentricAu[i];
    frame.earthHeliocentricAu[i] = earthHeliocentricAu[i];
  }
  // The rotation angle needs UT1: using TT here would turn the sky by 15 arcseconds for each
  // second between the two scales.
  const double theta = eraEra00(instant.ut1.jd1, instant.ut1.jd2);
  const double sp = eraSp00(instant.tt.jd1, instant.tt.jd2);
  eraApco(instant.tt.jd1, instant.tt.jd2, ebpv, ehp, pole.x, pole.y, pole.s, theta, cache.site.longitudeEastRad,
          cache.site.latitudeRad, cache.site.heightM, 0.0, 0.0, sp, 0.0, 0.0, &frame.astrom);
  // The site as eraApco placed it (what siteGcrs gives, to 1e-5 m and 1e-9 m/s):
  // the observer's barycentric position and velocity less the Earth's.
  constexpr double lightDaysPerAuPerDay = ERFA_AULT / ERFA_DAYSEC;
  for (int i = 0; i < 3; ++i) {
    frame.site.positionAu[i] = frame.astrom.eb[i] - ebpv[0][i];
    // astrom.v is in units of the speed of light: about 1e-4 divided by 0.005776 gives the Earth's
    // 0.017 AU/day.
    frame.site.velocityAuPerDay[i] = frame.astrom.v[i] / lightDaysPerAuPerDay - ebpv[1][i];
  }
  return frame;
}

namespace {

HorizontalPlace fromIntermediate(const ObserverFrame& frame, double ri, double di) {
  double aob = 0.0, zob = 0.0, hob = 0.0, dob = 0.0, rob = 0.0;
  eraASTROM astrom = frame.astrom;
  eraAtioq(ri, di, &astrom, &aob, &zob, &hob, &dob, &rob);
  HorizontalPlace place;
  place.azimuthRad = aob;
  // With the frame's refraction constants zero, zob is unrefracted, so the refraction added below
  // is not counted twice.
  place.geometricAltitudeRad = ERFA_DPI / 2.0 - zob;
  place.refractionRad = refractionRad(place.geometricAltitudeRad);
  place.apparentAltitudeRad = place.geometricAltitudeRad + place.refractionRad;
  place.airmass = airmass(place.apparentAltitudeRad);
  place.intermediateRaRad = ri;
  place.intermediateDecRad = di;
  return place;
}

// ICRS direction to CIRS right ascension and declination, aberration only.
void aberrationOnly(const ObserverFrame& frame, double p[3], double* ri, double* di) {
  eraASTROM astrom = frame.astrom;
  double aberrated[3], intermediate[3];
  eraAb(p, astrom.v, astrom.em, astrom.bm1, aberrated);
  eraRxp(astrom.bpn, aberrated, intermediate);
  double w = 0.0;
  // eraC2s gives right ascension in -pi..pi; eraAnp then brings it to 0..2 pi.
  eraC2s(intermediate, &w, di);
  *ri = eraAnp(w);
}

}  // namespace

HorizontalPlace observedPlace(const ObserverFrame& frame, double raIcrsRad, double decIcrsRad,
                              LightDeflection deflection) {
  double ri = 0.0, di = 0.0;
  if (deflection == LightDeflection::sun) {
    eraASTROM astrom = frame.astrom;
    // The zeros are proper motion, parallax and radial velocity: the direction is already
    // topocentric, and a parallax would shift it twice.
    eraAtciq(raIcrsRad, decIcrsRad, 0.0, 0.0, 0.0, 0.0, &astrom, &ri, &di);
  } else {
    double p[3];
    eraS2c(raIcrsRad, decIcrsRad, p);
    aberrationOnly(frame, p, &ri, &di);
  }
  return fromIntermediate(frame, ri, di);
}

HorizontalPlace observedSun(const ObserverFrame& frame) {
  double p[3];
  for (int i = 0; i < 3; ++i) p[i] = -(frame.earthHeliocentricAu[i] + frame.site.positionAu[i]);
  double distance = 0.0, unit[3];
  // eraAb expects a unit vector, not one in AU.
  eraPn(p, &distance, unit);
  double ri = 0.0, di = 0.0;
  aberrationOnly(frame, unit, &ri, &di);
  return fromIntermediate(frame, ri, di);
}

}  // namespace cometpos

/*
 * Turns a UT moment and a site into the observed places of the Sun, the Moon and a comet.
 * skyFrameAt does the shared work once, putting the Earth's state, the site's frame and the site's
 * barycentric state into a SkyFrame; sunAt, moonAt and cometAt then only read that frame. The
 * Earth's evaluator in SkySite is handed on by reference for each frame, so a SkySite is working
 * state, not a constant.
 */
#include "night/sky.h"

#include <erfa.h>
#include <erfam.h>

#include <cmath>

#include "timescale/delta_t.h"

namespace cometpos::night {

Instant instantOfUtDays(double utDays) { return instantFromUt(TwoPartJd{kUtDayZeroJd, utDays}); }

SkySite makeSkySite(const Site& site) { return SkySite{makeObserverCache(site), precise::EarthEphemeris{}}; }

SkyFrame skyFrameAt(SkySite& site, double utDays) {
  SkyFrame sky;
  sky.utDays = utDays;
  const Instant instant = instantOfUtDays(utDays);
  const precise::EarthState earth = precise::earthAt(site.earth, instant.tt);
  double pv[2][3];
  for (int i = 0; i < 3; ++i) {
    pv[0][i] = earth.barycentricPosition[i];
    pv[1][i] = earth.barycentricVelocity[i];
    sky.earthBarycentricVelocity[i] = earth.barycentricVelocity[i];
  }
  sky.frame = prepareObserverFrame(site.observer, instant, pv, earth.heliocentricPosition);
  sky.observer = precise::geocentricObserver(earth);
  // The observer starts at the Earth's centre. Adding the site's offset and velocity moves it to
  // the surface; without this cometAt would give geocentric places.
  for (int i = 0; i < 3; ++i) {
    sky.observer.barycentricPosition[i] += sky.frame.site.positionAu[i];
    sky.observer.barycentricVelocity[i] += sky.frame.site.velocityAuPerDay[i];
  }
  return sky;
}

HorizontalPlace sunAt(const SkyFrame& frame) { return observedSun(frame.frame); }

MoonPlace moonAt(const SkyFrame& sky) {
  const TwoPartJd tt = sky.frame.instant.tt;
  double moon[2][3];
  eraMoon98(tt.jd1, tt.jd2, moon);
  // Light time: two rounds reach 1e-9 s.
  double topocentric[3] = {};
  double tau = 0.0;
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 3; ++i) {
      topocentric[i] = moon[0][i] - (moon[1][i] + sky.earthBarycentricVelocity[i]) * tau -
                       sky.frame.site.positionAu[i];
    }
    // AU to days: 0.00257 AU is 1.28 s, or 1.5e-5 day. The first round ran with tau 0, so only the
    // second one sets the Moon back along its path.
    tau = eraPm(topocentric) * ERFA_AULT / ERFA_DAYSEC;
  }
  MoonPlace place;
  eraPn(topocentric, &place.distanceAu, place.directionIcrs);
  double ra = 0.0, dec = 0.0;
  eraC2s(place.directionIcrs, &ra, &dec);
  // eraC2s gives right ascension in -pi .. pi; eraAnp brings it to 0 .. 2 pi.
  place.horizontal = observedPlace(sky.frame, eraAnp(ra), dec, LightDeflection::none);
  double toSun[3], toSite[3];
  for (int i = 0; i < 3; ++i) {
    toSun[i] = -(sky.frame.earthHeliocentricAu[i] + moon[0][i]);
    toSite[i] = sky.frame.site.positionAu[i] - moon[0][i];
  }
  // Both vectors start at the Moon and need not be of unit length for eraSepp. Sun and site in one
  // direction give 1, at right angles 0.5, opposite 0.
  place.illuminatedFraction = (1.0 + std::cos(eraSepp(toSun, toSite))) / 2.0;
  return place;
}

std::optional<CometPlace> cometAt(const SkyFrame& sky, const CometBody& comet) {
  const std::optional<precise::AstrometricPlace> place =
      precise::astrometricPlace(comet.orbit, sky.frame.instant.tt, sky.observer);
  if (!place) return std::nullopt;
  CometPlace result;
  result.place = *place;
  result.horizontal = observedPlace(sky.frame, place->raRad, place->decRad, LightDeflection::sun);
  result.elongationDeg = precise::elongationDeg(*place, sky.observer);
  if (comet.absoluteMagnitude && comet.slope) {
    const double m1 = precise::totalMagnitude(*comet.absoluteMagnitude, *comet.slope, place->deltaAu, place->rAu);
    if (std::isfinite(m1)) result.m1 = m1;
  }
  return result;
}

double separationDeg(const double a[3], const double b[3]) {
  double x[3] = {a[0], a[1], a[2]}, y[3] = {b[0], b[1], b[2]};
  return eraSepp(x, y) * ERFA_DR2D;
}

}  // namespace cometpos::night

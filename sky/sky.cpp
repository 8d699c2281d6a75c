/*
 * Computes where the comet, the Sun and the Moon stand for one observer at one instant. skyFrameAt
 * comes first and fixes the Earth's and the observer's states; cometAt, sunAt and moonAt read that
 * frame, the last two only when it has a site. cometMotion settles beforehand whether the comet
 * keeps its two-body orbit or gets an integration started from it, and cometAt and cometStateAt
 * then choose between the two by date. The viewpoint's caches change from call to call, and so
 * does the PerturbedComet behind a const CometBody, which copies of that body share.
 */
#include "sky/sky.h"

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <cmath>

namespace cometpos::sky {

// The empty site is what marks the Earth's centre in all the code that takes the view or its
// frame.
Viewpoint geocentricViewpoint() { return Viewpoint{}; }

Viewpoint siteViewpoint(const Site& site) { return Viewpoint{makeObserverCache(site), {}, {}}; }

SkyFrame skyFrameAt(Viewpoint& view, const Instant& instant) {
  SkyFrame sky;
  sky.at = instant;
  const precise::EarthState earth = precise::earthAt(view.earth, instant.tt);
  for (int i = 0; i < 3; ++i) sky.earthBarycentricVelocity[i] = earth.barycentricVelocity[i];
  sky.observer = precise::geocentricObserver(earth);
  if (!view.site) return sky;
  double pv[2][3];
  for (int i = 0; i < 3; ++i) {
    pv[0][i] = earth.barycentricPosition[i];
    pv[1][i] = earth.barycentricVelocity[i];
  }
  const ObserverFrame& site = sky.site.emplace(prepareObserverFrame(*view.site, instant, pv, earth.heliocentricPosition));
  // The observer starts as the Earth's centre and is moved to the site, at most about 4.3e-5 AU
  // away on the ground. The velocity moves too, so that rates include the Earth's rotation. The
  // Earth's own velocity stays in earthBarycentricVelocity, which the Moon's light time needs.
  for (int i = 0; i < 3; ++i) {
    sky.observer.barycentricPosition[i] += site.site.positionAu[i];
    sky.observer.barycentricVelocity[i] += site.site.velocityAuPerDay[i];
  }
  return sky;
}

// The frame must have a site; rowAt checks this before it calls.
HorizontalPlace sunAt(const SkyFrame& frame) { return observedSun(*frame.site); }

namespace {

// The topocentric Moon from its geocentric position and velocity at the frame's instant.
MoonPlace moonFromGeocentric(const SkyFrame& sky, const ObserverFrame& site, const double moon[2][3]) {
  // Light time: two rounds reach 1e-9 s.
  double topocentric[3] = {};
  double tau = 0.0;
  // The first round has tau = 0 and gives the geometric distance: 0.00257 AU is about 1.28 s, or
  // 1.5e-5 day. The second moves the Moon back by that time while the site stays at the instant of
  // observation. The Moon's geocentric velocity plus the Earth's is its barycentric velocity,
  // which is the one that counts here.
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 3; ++i) {
      topocentric[i] = moon[0][i] - (moon[1][i] + sky.earthBarycentricVelocity[i]) * tau -
                       site.site.positionAu[i];
    }
    tau = eraPm(topocentric) * ERFA_AULT / ERFA_DAYSEC;
  }
  MoonPlace place;
  eraPn(topocentric, &place.distanceAu, place.directionIcrs);
  double ra = 0.0, dec = 0.0;
  eraC2s(place.directionIcrs, &ra, &dec);
  // eraC2s gives a right ascension from -pi to pi, and eraAnp brings it into 0 to 2 pi: -0.1
  // becomes about 6.183.
  place.horizontal = observedPlace(site, eraAnp(ra), dec, LightDeflection::none);
  double toSun[3], toSite[3];
  for (int i = 0; i < 3; ++i) {
    // Both vectors start at the Moon, so the angle between them is the phase angle. At 0 degrees
    // the lit fraction is 1 (full), at 90 it is 0.5, at 180 it is 0 (new).
    toSun[i] = -(site.earthHeliocentricAu[i] + moon[0][i]);
    toSite[i] = site.site.positionAu[i] - moon[0][i];
  }
  place.illuminatedFraction = (1.0 + std::cos(eraSepp(toSun, toSite))) / 2.0;
  return place;
}

}  // namespace

MoonPlace moonAt(const SkyFrame& sky, MoonEphemeris& ephemeris) {
  double moon[2][3];
  moonGeocentric(ephemeris, sky.at.tt, moon);
  return moonFromGeocentric(sky, *sky.site, moon);
}

void moonGeocentric(MoonEphemeris& e, TwoPartJd tt, double pv[2][3]) {
  const double jd = tt.jd1 + tt.jd2;
  // Interpolation starts only when a request lies within one node step of the one before. A single
  // instant, or a table with wider steps, is evaluated directly and never pays for two nodes. The
  // request is recorded on either path, so the second of two close requests already interpolates.
  const bool near = e.haveLastRequest && std::fabs(jd - e.lastRequestJd) <= MoonEphemeris::kNodeDays;
  e.haveLastRequest = true;
  e.lastRequestJd = jd;
  if (!near || !std::isfinite(jd)) {
    eraMoon98(tt.jd1, tt.jd2, pv);
    return;
  }
  const double h = MoonEphemeris::kNodeDays;
  if (!e.haveNodes || !(jd >= e.firstNodeJd && jd <= e.firstNodeJd + h)) {
    // Nodes lie on whole multiples of h, not at the first request, so interpolated values do not
    // depend on where a sweep began. With h = 1/24, a date ending in .51 falls between the nodes
    // at .5 and .541667.
    const double first = std::floor(jd / h) * h;
    // Moving on to the next interval reuses the shared node and costs one evaluation. A jump, a
    // step backwards or a rounding difference in this exact comparison computes both nodes, with
    // no harm but the time.
    if (e.haveNodes && first == e.firstNodeJd + h) {
      std::copy(&e.nodes[1][0][0], &e.nodes[1][0][0] + 6, &e.nodes[0][0][0]);  // one hour on
    } else {
      eraMoon98(first, 0.0, e.nodes[0]);
    }
    eraMoon98(first + h, 0.0, e.nodes[1]);
    e.firstNodeJd = first;
    e.haveNodes = true;
  }
  // Cubic Hermite on [0, 1] with the nodes' positions and velocities (scaled by h).
  const double s = (jd - e.firstNodeJd) / h;
  const double s2 = s * s, s3 = s2 * s;
  // The h weights give the position and the d weights are their derivatives by s. At s = 0 only
  // h00 and d10 are 1 and the rest 0, so the first node comes back exactly; at s = 0.5 the h
  // weights are 0.5, 0.125, 0.5 and -0.125.
  const double h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
  const double d00 = 6 * s2 - 6 * s, d10 = 3 * s2 - 4 * s + 1, d01 = -6 * s2 + 6 * s, d11 = 3 * s2 - 2 * s;
  for (int i = 0; i < 3; ++i) {
    const double p0 = e.nodes[0][0][i], v0 = e.nodes[0][1][i] * h, p1 = e.nodes[1][0][i], v1 = e.nodes[1][1][i] * h;
    pv[0][i] = h00 * p0 + h10 * v0 + h01 * p1 + h11 * v1;
    // The derivative is per unit of s, so dividing by h makes it per day again.
    pv[1][i] = (d00 * p0 + d10 * v0 + d01 * p1 + d11 * v1) / h;
  }
}

// The order matters: the epoch is read only once it is known to exist, and the first obstacle
// found is the one reported.
MotionUsed motionUsed(const MotionSettings& settings, std::optional<TwoPartJd> epochTt) {
  if (!settings.perturbed) return MotionUsed::twoBody;
  if (!epochTt) return MotionUsed::twoBodyNoEpoch;
  if (!perturbed::planetsKnownAt(*epochTt)) return MotionUsed::twoBodyEpochBeyond;
  return MotionUsed::perturbed;
}

CometMotion cometMotion(const precise::PreparedOrbit& orbit, std::optional<TwoPartJd> epochTt,
                        const MotionSettings& settings, std::shared_ptr<perturbed::PlanetTable> planets) {
  // This starts as pure two-body motion, and each early return below hands it back so.
  CometMotion motion(orbit);
  if (motionUsed(settings, epochTt) != MotionUsed::perturbed) return motion;
  const std::optional<precise::StateVector> atEpoch = precise::heliocentricJ2000Equatorial(orbit, *epochTt);
  if (!atEpoch) return motion;  // no orbit: no place at any date
  perturbed::ForceModel model;
  if (settings.nongrav) model.outgassing = *settings.nongrav;
  auto comet = std::make_shared<PerturbedComet>();
  // The planet table is set before startMotion, which reads it, and is held beside the motion so
  // that it lives as long. A caller may pass one table to several comets.
  comet->planets = planets ? std::move(planets) : std::make_shared<perturbed::PlanetTable>();
  comet->motion = perturbed::startMotion(*epochTt, *atEpoch, model, *comet->planets);
  motion.perturbed = std::move(comet);
  return motion;
}

CometBody cometBody(const precise::PreciseComet& comet, const MotionSettings& settings,
                    std::shared_ptr<perturbed::PlanetTable> planets) {
  return {cometMotion(precise::prepareOrbit(comet.elements), comet.epochTt, settings, std::move(planets)),
          comet.absoluteMagnitude, comet.slope};
}

namespace {

// The integrated state at the date; the two-body orbit's beyond the
// integration's reach (a light time of more than kReachBeyondPlanetsDays at
// the edge of the planets' years); none where the integration cannot go,
// with its reason.
struct IntegratedSource {
  PerturbedComet* comet;
  const precise::PreparedOrbit* twoBody;  // the elements' orbit, beyond the reach
};

// The source must point to an IntegratedSource that outlives the call. Only a failure that leaves
// no state writes the fault; falling back to two-body motion does not.
std::optional<precise::StateVector> perturbedStateAt(void* source, TwoPartJd tt) {
  const IntegratedSource& from = *static_cast<const IntegratedSource*>(source);
  perturbed::MotionState state = perturbed::motionAt(from.comet->motion, tt);
  if (state.state) return state.state;
  if (state.fault == perturbed::MotionFault::BeyondPlanets) {
    return precise::heliocentricJ2000Equatorial(*from.twoBody, tt);
  }
  from.comet->fault = std::move(state.reason);
  return std::nullopt;
}

}  // namespace

std::optional<CometPlace> cometAt(const SkyFrame& sky, const CometBody& comet) {
  std::optional<precise::AstrometricPlace> place;
  // A date outside the planets' years is the two-body orbit's, whatever its
  // light time; within them the integration's, read at t - tau.
  PerturbedComet* integrated = comet.motion.perturbed.get();
  if (integrated && perturbed::planetsKnownAt(sky.at.tt)) {
    // Cleared first, so that a reason left by an earlier date is not taken for this one's.
    integrated->fault.clear();
    IntegratedSource source{integrated, &comet.motion.orbit};
    const double jd = sky.at.tt.jd1 + sky.at.tt.jd2;
    // The light time is carried forward in a straight line from the last place: 0.0100 day growing
    // by 1e-5 a day gives 0.01002 two days later. The first call, or one after a failure, starts
    // from 0.
    const double guess = integrated->haveLightTime
                             ? integrated->lightTimeDays + integrated->lightTimeRate * (jd - integrated->lightTimeJd)
                             : 0.0;
    place = precise::astrometricPlace(precise::HeliocentricSource{perturbedStateAt, &source}, sky.at.tt,
                                      sky.observer, guess);
    integrated->haveLightTime = place.has_value();
    if (place) {
      integrated->lightTimeDays = place->lightTimeDays;
      integrated->lightTimeRate = precise::lightTimeRate(*place, sky.observer);
      integrated->lightTimeJd = jd;
    }
  } else {
    place = precise::astrometricPlace(comet.motion.orbit, sky.at.tt, sky.observer);
  }
  if (!place) return std::nullopt;
  CometPlace result;
  result.place = *place;
  if (sky.site) result.horizontal = observedPlace(*sky.site, place->raRad, place->decRad, LightDeflection::sun);
  result.elongationDeg = precise::elongationDeg(*place, sky.observer);
  if (comet.absoluteMagnitude && comet.slope) {
    const double m1 = precise::totalMagnitude(*comet.absoluteMagnitude, *comet.slope, place->deltaAu, place->rAu);
    // A magnitude that is not finite leaves m1 empty instead of reaching a table.
    if (std::isfinite(m1)) result.m1 = m1;
  }
  return result;
}

// This is the heliocentric state at the date itself, with no light time, and it leaves cometAt's
// stored light time alone.
std::optional<precise::StateVector> cometStateAt(const CometMotion& motion, TwoPartJd tt) {
  PerturbedComet* integrated = motion.perturbed.get();
  if (!integrated || !perturbed::planetsKnownAt(tt)) return precise::heliocentricJ2000Equatorial(motion.orbit, tt);
  integrated->fault.clear();
  IntegratedSource source{integrated, &motion.orbit};
  return perturbedStateAt(&source, tt);
}

// The view points into the comet's own fault string, so it must be used or copied before the next
// cometAt or cometStateAt changes that string.
std::string_view noPlaceReason(const CometBody& comet) {
  return comet.motion.perturbed ? std::string_view(comet.motion.perturbed->fault) : std::string_view();
}

double separationDeg(const double a[3], const double b[3]) {
  // eraSepp takes arrays that are not const, hence the copies. The vectors need not be of unit
  // length, and the result lies between 0 and 180 degrees.
  double x[3] = {a[0], a[1], a[2]}, y[3] = {b[0], b[1], b[2]};
  return eraSepp(x, y) * ERFA_DR2D;
}

}  // namespace cometpos::sky

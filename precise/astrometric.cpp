#include "precise/astrometric.h"

#include <erfa.h>
#include <erfam.h>

#include <cmath>
#include <limits>

namespace cometpos::precise {

ObserverState geocentricObserver(const EarthState& earth) {
  ObserverState o;
  for (int i = 0; i < 3; ++i) {
    o.barycentricPosition[i] = earth.barycentricPosition[i];
    o.barycentricVelocity[i] = earth.barycentricVelocity[i];
    o.sunBarycentricPosition[i] = earth.barycentricPosition[i] - earth.heliocentricPosition[i];
    o.sunBarycentricVelocity[i] = earth.barycentricVelocity[i] - earth.heliocentricVelocity[i];
  }
  return o;
}

ObserverState siteObserver(const EarthState& earth, const double sitePositionAu[3],
                           const double siteVelocityAuPerDay[3]) {
  ObserverState o = geocentricObserver(earth);
  for (int i = 0; i < 3; ++i) {
    o.barycentricPosition[i] += sitePositionAu[i];
    o.barycentricVelocity[i] += siteVelocityAuPerDay[i];
  }
  return o;
}

namespace {

// The light-time iteration over a comet that gives its state `at(tau)` at
// t - tau and hears of each Newton step (`moved`) before the next state is
// asked for.
template <class Comet>
std::optional<AstrometricPlace> lightTimePlace(Comet& comet, const ObserverState& obs, double startTau = 0.0) {
  double tau = startTau;
  for (int iteration = 0; iteration < 10; ++iteration) {
    const std::optional<StateVector> state = comet.at(tau);
    if (!state) return std::nullopt;
    double d[3], v[3];
    for (int i = 0; i < 3; ++i) {
      d[i] = obs.sunBarycentricPosition[i] - tau * obs.sunBarycentricVelocity[i] + state->position[i] -
             obs.barycentricPosition[i];
      v[i] = obs.sunBarycentricVelocity[i] + state->velocity[i];
    }
    const double delta = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (!(delta > 0.0) || !std::isfinite(delta)) return std::nullopt;
    // g(tau) = tau - delta(tau) / c, g'(tau) = 1 + (d . v) / (delta c).
    const double g = tau - delta / ERFA_DC;
    const double slope = 1.0 + (d[0] * v[0] + d[1] * v[1] + d[2] * v[2]) / (delta * ERFA_DC);
    const double step = g / slope;
    if (std::fabs(step) < 1e-12) {
      AstrometricPlace p;
      p.deltaAu = delta;
      p.lightTimeDays = tau;
      for (int i = 0; i < 3; ++i) {
        p.direction[i] = d[i] / delta;
        p.heliocentric[i] = state->position[i];
        p.cometBarycentricVelocity[i] = v[i];
      }
      p.rAu = std::sqrt(state->position[0] * state->position[0] + state->position[1] * state->position[1] +
                        state->position[2] * state->position[2]);
      double ra, dec;
      eraC2s(d, &ra, &dec);
      p.raRad = eraAnp(ra);
      p.decRad = dec;
      return p;
    }
    tau -= step;
    comet.moved(step, *state);
  }
  return std::nullopt;
}

// Two-body motion counted from perihelion, each solution started from the last.
struct TwoBodyComet {
  const PreparedOrbit& orbit;
  double dt;  // t - T, days
  double anomaly = std::numeric_limits<double>::quiet_NaN();
  std::optional<StateVector> at(double tau) { return heliocentricJ2000EquatorialAfterPerihelion(orbit, dt - tau, anomaly); }
  // The universal anomaly moves by ds = dt / r: start the next solution there.
  void moved(double step, const StateVector& state) {
    anomaly += step / std::sqrt(state.position[0] * state.position[0] + state.position[1] * state.position[1] +
                                state.position[2] * state.position[2]);
  }
};

// A source's states at t - tau: read at one t - tau0 and carried to the
// others within kLightTimeReadDays of it by the Taylor series of the Sun's
// pull; read again beyond.
struct SourcedComet {
  const HeliocentricSource& source;
  TwoPartJd tt;
  bool haveRead = false;
  double readTau = 0.0;
  StateVector read;
  double acceleration[3] = {};  // -k^2 r / r^3 at the state read, AU/day^2
  std::optional<StateVector> at(double tau) {
    if (!haveRead || std::fabs(tau - readTau) > kLightTimeReadDays) {
      const std::optional<StateVector> state = source.stateAt(source.motion, TwoPartJd{tt.jd1, tt.jd2 - tau});
      if (!state) return std::nullopt;
      read = *state;
      readTau = tau;
      haveRead = true;
      const double* r = read.position;
      const double r2 = r[0] * r[0] + r[1] * r[1] + r[2] * r[2];
      const double scale = -kGaussianConstant * kGaussianConstant / (r2 * std::sqrt(r2));
      for (int i = 0; i < 3; ++i) acceleration[i] = scale * r[i];
      return read;
    }
    const double d = readTau - tau;  // days later than the state read
    StateVector s;
    for (int i = 0; i < 3; ++i) {
      s.position[i] = read.position[i] + d * read.velocity[i] + 0.5 * d * d * acceleration[i];
      s.velocity[i] = read.velocity[i] + d * acceleration[i];
    }
    return s;
  }
  void moved(double, const StateVector&) const {}
};

}  // namespace

std::optional<AstrometricPlace> astrometricPlace(const PreparedOrbit& orbit, TwoPartJd tt,
                                                 const ObserverState& obs) {
  TwoBodyComet comet{orbit, daysFromPerihelion(orbit, tt)};
  return lightTimePlace(comet, obs);
}

std::optional<AstrometricPlace> astrometricPlace(const HeliocentricSource& source, TwoPartJd tt,
                                                 const ObserverState& obs, double guessTauDays) {
  if (!source.stateAt) return std::nullopt;
  SourcedComet comet{source, tt, false, 0.0, StateVector{}, {}};
  return lightTimePlace(comet, obs, std::isfinite(guessTauDays) ? std::fmax(guessTauDays, 0.0) : 0.0);
}

double elongationDeg(const AstrometricPlace& place, const ObserverState& obs) {
  double sun[3];
  for (int i = 0; i < 3; ++i) sun[i] = obs.sunBarycentricPosition[i] - obs.barycentricPosition[i];
  double dir[3] = {place.direction[0], place.direction[1], place.direction[2]};
  return eraSepp(sun, dir) * ERFA_DR2D;
}

double lightTimeRate(const AstrometricPlace& place, const ObserverState& obs) {
  const double* u = place.direction;
  const double* vc = place.cometBarycentricVelocity;
  const double* vo = obs.barycentricVelocity;
  // rho(t) = comet(t - tau) - observer(t), tau = |rho| / c:
  // rho' = vc (1 - tau') - vo, tau' = u . rho' / c.
  const double uvc = u[0] * vc[0] + u[1] * vc[1] + u[2] * vc[2];
  const double uvo = u[0] * vo[0] + u[1] * vo[1] + u[2] * vo[2];
  return (uvc - uvo) / (ERFA_DC + uvc);
}

SkyMotion skyMotion(const AstrometricPlace& place, const ObserverState& obs) {
  const double* u = place.direction;
  const double* vc = place.cometBarycentricVelocity;
  const double* vo = obs.barycentricVelocity;
  const double tauRate = lightTimeRate(place, obs);
  double rate[3];
  for (int i = 0; i < 3; ++i) rate[i] = vc[i] * (1.0 - tauRate) - vo[i];
  const double along = u[0] * rate[0] + u[1] * rate[1] + u[2] * rate[2];
  double across[3];
  for (int i = 0; i < 3; ++i) across[i] = rate[i] - along * u[i];
  SkyMotion motion;
  const double acrossAuPerDay = eraPm(across);
  // AU/day across at delta AU: radians a day.
  motion.arcsecPerMinute = acrossAuPerDay / place.deltaAu * ERFA_DR2AS / 1440.0;
  if (acrossAuPerDay > 0.0) {
    // The bearing of a point a little along the motion (ERFA's position
    // angle from two vectors: north through east).
    double ahead[3], direction[3] = {u[0], u[1], u[2]};
    for (int i = 0; i < 3; ++i) ahead[i] = u[i] + across[i] * (1e-3 / acrossAuPerDay);
    motion.positionAngleDeg = eraAnp(eraPap(direction, ahead)) * ERFA_DR2D;
    if (motion.positionAngleDeg >= 360.0) motion.positionAngleDeg = 0.0;
  }
  return motion;
}

double phaseAngleDeg(const AstrometricPlace& place) {
  // From the comet: the Sun at -heliocentric, the observer at -direction.
  double h[3] = {place.heliocentric[0], place.heliocentric[1], place.heliocentric[2]};
  double dir[3] = {place.direction[0], place.direction[1], place.direction[2]};
  return eraSepp(h, dir) * ERFA_DR2D;
}

double totalMagnitude(double h, double n, double deltaAu, double rAu) {
  return h + 5.0 * std::log10(deltaAu) + 2.5 * n * std::log10(rAu);
}

}  // namespace cometpos::precise

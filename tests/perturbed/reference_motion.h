// The tests' own perturbed motion: Runge-Kutta-Fehlberg 7(8) in long
// double, the forces written again here in long double (the Sun, the eight
// planets' direct and indirect pulls), from the engine's planets'
// positions. Independent of the engine's integrator and force routine.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include <boost/numeric/odeint/integrate/integrate_adaptive.hpp>
#include <boost/numeric/odeint/integrate/integrate_times.hpp>
#include <boost/numeric/odeint/stepper/generation.hpp>
#include <boost/numeric/odeint/stepper/runge_kutta_fehlberg78.hpp>

#include "perturbed/planets.h"
#include "precise/orbit.h"

namespace cometpos::perturbed::reference {

using LongState = std::array<long double, 6>;

// The planets' masses as the reference takes them, written out here rather
// than read from the engine: the Sun's mass over each planet's (with its
// moons; the Earth and the Moon together), IAU 2009 (Luzum et al. 2011).
inline std::array<double, kPlanets> referenceGm() {
  const double ratios[kPlanets] = {6023600.0, 408523.719, 328900.56, 3098703.59,
                                   1047.348644, 3497.9018, 22902.98, 19412.26};
  std::array<double, kPlanets> gm{};
  for (std::size_t i = 0; i < kPlanets; ++i) gm[i] = 0.01720209895 * 0.01720209895 / ratios[i];
  return gm;
}

// The equations of motion, t in days from the TT Julian date epochJd.
struct System {
  PlanetTable* planets;
  std::array<double, kPlanets> gm;
  double epochJd;
  void operator()(const LongState& s, LongState& d, long double t) const {
    PlanetPositions p;
    planetPositions(*planets, TwoPartJd{epochJd, static_cast<double>(t)}, p);
    const long double r = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    const long double k2 = 0.01720209895L * 0.01720209895L;
    long double a[3];
    for (std::size_t c = 0; c < 3; ++c) a[c] = -k2 * s[c] / (r * r * r);
    for (std::size_t i = 0; i < kPlanets; ++i) {
      long double pl[3];
      long double dv[3];
      for (std::size_t c = 0; c < 3; ++c) {
        pl[c] = p[i][c];
        dv[c] = pl[c] - s[c];
      }
      const long double pr = std::sqrt(pl[0] * pl[0] + pl[1] * pl[1] + pl[2] * pl[2]);
      const long double dr = std::sqrt(dv[0] * dv[0] + dv[1] * dv[1] + dv[2] * dv[2]);
      for (std::size_t c = 0; c < 3; ++c) a[c] += gm[i] * (dv[c] / (dr * dr * dr) - pl[c] / (pr * pr * pr));
    }
    d = {s[3], s[4], s[5], a[0], a[1], a[2]};
  }
};

inline LongState longState(const precise::StateVector& start) {
  return {start.position[0], start.position[1], start.position[2],
          start.velocity[0], start.velocity[1], start.velocity[2]};
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"  // inside odeint's stepper copies
#endif

// The state `days` after the epoch, at the tolerance (absolute and relative).
inline LongState stateAfter(PlanetTable& planets, const std::array<double, kPlanets>& gm, double epochJd,
                            const precise::StateVector& start, double days, long double tolerance = 1e-17L) {
  namespace ode = boost::numeric::odeint;
  LongState x = longState(start);
  auto stepper = ode::make_controlled(tolerance, tolerance, ode::runge_kutta_fehlberg78<LongState, long double>());
  ode::integrate_adaptive(stepper, System{&planets, gm, epochJd}, x, 0.0L, static_cast<long double>(days),
                          days > 0 ? 0.1L : -0.1L);
  return x;
}

// The states at each of the times (days from the epoch, any order): one
// integration forward through the later ones and one backward through the
// earlier ones.
inline std::vector<LongState> statesAt(PlanetTable& planets, const std::array<double, kPlanets>& gm, double epochJd,
                                       const precise::StateVector& start, const std::vector<double>& times,
                                       long double tolerance) {
  namespace ode = boost::numeric::odeint;
  std::vector<LongState> states(times.size());
  for (const int direction : {1, -1}) {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < times.size(); ++i) {
      if ((direction > 0) == (times[i] >= 0.0)) order.push_back(i);
    }
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return direction * times[a] < direction * times[b]; });
    std::vector<long double> at = {0.0L};
    for (const std::size_t i : order) at.push_back(static_cast<long double>(times[i]));
    if (at.size() < 2) continue;
    LongState x = longState(start);
    std::size_t next = 0;
    auto stepper = ode::make_controlled(tolerance, tolerance, ode::runge_kutta_fehlberg78<LongState, long double>());
    ode::integrate_times(stepper, System{&planets, gm, epochJd}, x, at.begin(), at.end(),
                         direction > 0 ? 0.1L : -0.1L, [&](const LongState& s, long double) {
                           if (next > 0) states[order[next - 1]] = s;
                           ++next;
                         });
  }
  return states;
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace cometpos::perturbed::reference

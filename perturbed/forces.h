// The forces on a comet in heliocentric coordinates, each a term of its
// own: the Sun, the planets' direct and indirect pulls, and the outgassing
// of the standard model. The integration sums a model's terms in order.
#pragma once

#include <array>
#include <variant>
#include <vector>

#include "perturbed/planets.h"
#include "requests/outgassing.h"

namespace cometpos::perturbed {

// Marsden, Sekanina and Yeomans' g(r) for water ice: alpha (r/r0)^-m
// (1 + (r/r0)^n)^-k with alpha 0.111262, r0 2.808 AU, m 2.15, n 5.093,
// k 4.6142; 1 at r = 1 AU. r in AU.
double outgassingLaw(double rAu);

// Where the comet is when its acceleration is asked for: heliocentric,
// mean equator and equinox J2000.0.
struct ForceArguments {
  const double* position;          // AU
  const double* velocity;          // AU/day
  double r2;                       // |position|^2, AU^2
  double r;                        // |position|, AU
  const PlanetPositions& planets;  // the planets' heliocentric positions then, AU
};

// Each term adds its acceleration, AU/day^2, to `a`.

// The Sun's pull, -GM_sun r/|r|^3 (kSunGm).
struct SunGravity {
  void addTo(std::array<double, 3>& a, const ForceArguments& x) const;
};

// The planets' pulls, sum_p GM_p [(r_p - r)/|r_p - r|^3 - r_p/|r_p|^3], the
// second the indirect pull (the planets' acceleration of the Sun). A planet
// of GM 0 pulls nothing (nor is it an obstacle: motion.h).
struct PlanetGravity {
  std::array<double, kPlanets> gm = kPlanetGm;  // AU^3/day^2
  void addTo(std::array<double, 3>& a, const ForceArguments& x) const;
};

// The outgassing of Marsden, Sekanina and Yeomans: g(|r|) (A1 er + A2 et +
// A3 en), er, et, en the radial, transverse (in the orbit plane, towards
// the motion) and normal (along r x v) unit vectors.
struct OutgassingForce {
  Outgassing parameters;
  void addTo(std::array<double, 3>& a, const ForceArguments& x) const;
};

// A term of the model. Adding a force is adding its type here (forces.cpp
// its addTo), and the term to the model where the command's settings ask
// for it (sky/sky.cpp's cometMotion); doc/layout.md has the checklist.
using ForceTerm = std::variant<SunGravity, PlanetGravity, OutgassingForce>;

// What pulls the comet: the terms, summed in this order. By default the Sun
// and the eight planets.
struct ForceModel {
  std::vector<ForceTerm> terms = {SunGravity{}, PlanetGravity{}};

  // The planets' term, or nothing when the model has none.
  const PlanetGravity* planetGravity() const;
};

// Whether every term of the model is the Sun's or the planets' pull (an
// outgassing of A1 = A2 = A3 = 0 pulls nothing): what a bound on the path
// from gravity alone (night/screen.h) may stand on.
bool gravityAlone(const ForceModel& model);

// The comet's heliocentric acceleration, AU/day^2, on the mean equator and
// equinox J2000.0 (Cowell's formulation in heliocentric coordinates): the
// model's terms summed in order. position (AU) and velocity (AU/day)
// heliocentric; planets their heliocentric positions (AU). Relativity and
// the comet's own mass are neglected (the perihelion of a comet at q =
// 0.5 AU moves by relativity about 0.1" a revolution).
std::array<double, 3> heliocentricAcceleration(const ForceModel& model, const double position[3],
                                               const double velocity[3],
                                               const PlanetPositions& planets);

}  // namespace cometpos::perturbed

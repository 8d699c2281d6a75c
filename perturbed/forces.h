// The forces on a comet in heliocentric coordinates: the Sun, the planets'
// direct and indirect pulls, and the outgassing of the standard model.
#pragma once

#include <array>

#include "perturbed/outgassing.h"
#include "perturbed/planets.h"

namespace cometpos::perturbed {

// Marsden, Sekanina and Yeomans' g(r) for water ice: alpha (r/r0)^-m
// (1 + (r/r0)^n)^-k with alpha 0.111262, r0 2.808 AU, m 2.15, n 5.093,
// k 4.6142; 1 at r = 1 AU. r in AU.
double outgassingLaw(double rAu);

// What pulls the comet, besides the Sun.
struct ForceModel {
  // Each planet's GM, AU^3/day^2 (kPlanetGm; zeros leave two-body motion).
  std::array<double, kPlanets> planetGm = kPlanetGm;
  Outgassing outgassing;
};

// The comet's heliocentric acceleration, AU/day^2, on the mean equator and
// equinox J2000.0 (Cowell's formulation in heliocentric coordinates):
//   -GM_sun r/|r|^3 + sum_p GM_p [(r_p - r)/|r_p - r|^3 - r_p/|r_p|^3]
//   + g(|r|) (A1 er + A2 et + A3 en),
// the second term of the sum being the indirect pull (the planets'
// acceleration of the Sun), er, et, en the radial, transverse (in the orbit
// plane, towards the motion) and normal (along r x v) unit vectors.
// position (AU) and velocity (AU/day) heliocentric; planets their
// heliocentric positions (AU). Relativity and the comet's own mass are
// neglected (the perihelion of a comet at q = 0.5 AU moves by relativity
// about 0.1" a revolution).
std::array<double, 3> heliocentricAcceleration(const ForceModel& model, const double position[3],
                                               const double velocity[3],
                                               const PlanetPositions& planets);

}  // namespace cometpos::perturbed

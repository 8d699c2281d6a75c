/*
 * Sums the accelerations acting on a comet at one instant. heliocentricAcceleration works out the
 * distance once, wraps it with the caller's position, velocity and planet positions in a
 * ForceArguments, and lets each term of the model add its share to one running total.
 * planetGravity and gravityAlone only inspect the term list, for callers that need to know what
 * pulls.
 */
#include "perturbed/forces.h"

#include <cmath>

namespace cometpos::perturbed {

double outgassingLaw(double rAu) {
  constexpr double kAlpha = 0.111262;
  constexpr double kR0 = 2.808;
  constexpr double kM = 2.15;
  constexpr double kN = 5.093;
  constexpr double kK = 4.6142;
  const double x = rAu / kR0;
  // At r = 2.808 AU x is 1, so g = 0.111262 * 2^-4.6142, about 0.0045; r must be above 0, since
  // x^-kM diverges there.
  return kAlpha * std::pow(x, -kM) * std::pow(1.0 + std::pow(x, kN), -kK);
}

void SunGravity::addTo(std::array<double, 3>& a, const ForceArguments& x) const {
  const double sun = -kSunGm / (x.r2 * x.r);
  for (std::size_t c = 0; c < 3; ++c) a[c] += sun * x.position[c];
}

void PlanetGravity::addTo(std::array<double, 3>& a, const ForceArguments& x) const {
  for (int p = 0; p < kPlanets; ++p) {
    const double planetGm = gm[static_cast<std::size_t>(p)];
    if (planetGm == 0.0) continue;
    const std::array<double, 3>& planet = x.planets[static_cast<std::size_t>(p)];
    const double d[3] = {planet[0] - x.position[0], planet[1] - x.position[1], planet[2] - x.position[2]};
    const double d2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    const double p2 = planet[0] * planet[0] + planet[1] * planet[1] + planet[2] * planet[2];
    const double direct = planetGm / (d2 * std::sqrt(d2));
    // The Sun, as origin, is itself accelerated by the planet; for a body at the origin d equals
    // planet and the two parts cancel.
    const double indirect = planetGm / (p2 * std::sqrt(p2));
    for (std::size_t c = 0; c < 3; ++c) a[c] += direct * d[c] - indirect * planet[c];
  }
}

void OutgassingForce::addTo(std::array<double, 3>& a, const ForceArguments& x) const {
  const Outgassing& o = parameters;
  if (o.a1 == 0.0 && o.a2 == 0.0 && o.a3 == 0.0) return;
  const double* position = x.position;
  const double* velocity = x.velocity;
  const double r = x.r;
  // The orbit's frame at this moment: radial, normal (r x v), transverse (n x r).
  const double n[3] = {position[1] * velocity[2] - position[2] * velocity[1],
                       position[2] * velocity[0] - position[0] * velocity[2],
                       position[0] * velocity[1] - position[1] * velocity[0]};
  // Zero when the motion is straight along the radius: there is no orbit plane then, and only the
  // A1 push remains.
  const double nLength = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  const double g = outgassingLaw(r);
  for (int c = 0; c < 3; ++c) {
    const double er = position[c] / r;
    const double en = nLength > 0.0 ? n[c] / nLength : 0.0;
    // Cyclic indices give the cross product by component: c = 0 takes n[1] * position[2] - n[2] *
    // position[1].
    const int c1 = (c + 1) % 3;
    const int c2 = (c + 2) % 3;
    // et = en x er
    const double et = nLength > 0.0 ? (n[c1] * position[c2] - n[c2] * position[c1]) / (nLength * r) : 0.0;
    a[static_cast<std::size_t>(c)] += g * (o.a1 * er + o.a2 * et + o.a3 * en);
  }
}

const PlanetGravity* ForceModel::planetGravity() const {
  for (const ForceTerm& term : terms) {
    // The first match wins, and the pointer leads into terms, so it must not be used after that
    // vector changes or is destroyed.
    if (const auto* planets = std::get_if<PlanetGravity>(&term)) return planets;
  }
  return nullptr;
}

bool gravityAlone(const ForceModel& model) {
  for (const ForceTerm& term : model.terms) {
    if (const auto* outgassing = std::get_if<OutgassingForce>(&term)) {
      const Outgassing& o = outgassing->parameters;
      if (o.a1 != 0.0 || o.a2 != 0.0 || o.a3 != 0.0) return false;
    } else if (!std::holds_alternative<SunGravity>(term) && !std::holds_alternative<PlanetGravity>(term)) {
      // A term type not named above counts as more than gravity, so a newly added force makes the
      // answer false by default.
      return false;
    }
  }
  return true;
}

std::array<double, 3> heliocentricAcceleration(const ForceModel& model, const double position[3],
                                               const double velocity[3],
                                               const PlanetPositions& planets) {
  const double r2 = position[0] * position[0] + position[1] * position[1] + position[2] * position[2];
  const ForceArguments x{position, velocity, r2, std::sqrt(r2), planets};
  std::array<double, 3> a = {0.0, 0.0, 0.0};
  for (const ForceTerm& term : model.terms) {
    std::visit([&](const auto& force) { force.addTo(a, x); }, term);
  }
  return a;
}

}  // namespace cometpos::perturbed

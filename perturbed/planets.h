// The Sun's eight planets for the comet's equations of motion: their masses,
// and their heliocentric positions from ERFA's eraPlan94, tabulated once and
// interpolated for the many evaluations an integration makes.
#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <string_view>
#include <vector>

#include "timescale/instant.h"

namespace cometpos::perturbed {

// Mercury, Venus, the Earth-Moon barycentre, Mars, Jupiter, Saturn, Uranus,
// Neptune: eraPlan94's planets 1 to 8, in that order.
inline constexpr int kPlanets = 8;

// The planets' names, in the order above.
inline constexpr std::array<const char*, kPlanets> kPlanetNames = {
    "Mercury", "Venus", "Earth-Moon", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune"};

// The Sun's GM, AU^3/day^2: the square of the Gaussian constant k.
inline constexpr double kSunGm = 0.01720209895 * 0.01720209895;

// Each planet's GM, AU^3/day^2: kSunGm over the ratio of the Sun's mass to
// the planet's (with its moons; the Earth and the Moon together), the IAU
// 2009 system of astronomical constants (Luzum et al., Celest. Mech. Dyn.
// Astron. 110, 293, 2011).
extern const std::array<double, kPlanets> kPlanetGm;

// Each planet's equatorial radius, AU (the Earth's for the Earth-Moon
// barycentre), for telling a pass through a planet from a close one; and
// the Sun's (695,700 km).
extern const std::array<double, kPlanets> kPlanetRadiusAu;
inline constexpr double kSunRadiusAu = 695700.0 / 149597870.7;

// The TT Julian dates between which eraPlan94 is valid: the years 1000 to
// 3000. Outside them there are no planets, and motion falls back to the
// two-body orbit.
inline constexpr double kPlanetsFirstJd = 2086302.5;  // 1000 January 1, 0h
inline constexpr double kPlanetsLastJd = 2816787.5;   // 3000 January 1, 0h

// The planets' dates, kPlanetsFirstJd to kPlanetsLastJd, in words, for the
// messages that say an epoch lies outside them.
inline constexpr std::string_view kPlanetsDatesText = "1000 January 1 to 3000 January 1";

// Heliocentric positions of the planets, AU, on the mean equator and equinox
// J2000.0 (taken as the ICRS), index as kPlanetNames.
using PlanetPositions = std::array<std::array<double, 3>, kPlanets>;

// A table of eraPlan94's positions and velocities at nodes a fixed step
// apart for each planet (1 day for Mercury, 2 for Venus and the Earth-Moon
// barycentre, 4 for Mars, 16 for Jupiter, 32 for Saturn, 64 for Uranus and
// Neptune, on a grid aligned to J2000.0), filled in as dates are asked for,
// interpolated by cubic Hermite polynomials: within about 2e-7 AU of
// eraPlan94 for Mercury, Venus and the Earth-Moon barycentre, 8e-7 AU for
// Mars, 1.4e-5 AU for Jupiter, 6e-5 AU for Saturn and 1.1e-4 AU for Uranus
// and Neptune (eraPlan94's velocities are not quite the derivatives of its
// positions, and the polynomials honour both), far below eraPlan94's own
// errors below. Plain data owned by the caller; one table serves every comet
// of a run.
//
// Accuracy of eraPlan94 itself (its own notes, 1000-3000): Jupiter within
// about 71" (0.002 AU) in heliocentric longitude, the inner planets within
// a few arc-seconds, Saturn 0.1', Uranus and Neptune within about a
// minute of arc. A planet misplaced by delta AU moves the perturbation it
// causes at a distance d by about 3 delta / d of itself: 0.1 % for
// Jupiter far out, 2 % at 0.3 AU, 20 % at 0.03 AU; within a few hundredths
// of an AU of a giant planet the model does not hold.
struct PlanetTable {
  struct Nodes {
    double stepDays = 1.0;
    long long first = 0;  // index of nodes[0]: its date is J2000.0 + first * stepDays
    std::vector<std::array<double, 6>> nodes;  // position (AU), velocity (AU/day)
  };
  std::array<Nodes, kPlanets> planets;
  // The positions of recent dates (days from J2000.0, NaN for none), each
  // date in its slot: a step of the integrator asks for many dates twice.
  struct Recent {
    double days = std::numeric_limits<double>::quiet_NaN();
    PlanetPositions positions{};
  };
  static constexpr int kRecentBits = 6;
  std::array<Recent, std::size_t{1} << kRecentBits> recent;
};

// True when the TT date lies where the planets are known (kPlanetsFirstJd
// to kPlanetsLastJd), or no more than marginDays beyond.
bool planetsKnownAt(TwoPartJd tt, double marginDays = 0.0);

// The planets' heliocentric positions at the TT date tt (TDB taken as TT),
// through the table; tt within the years of planetsKnownAt or a few weeks
// beyond them (eraPlan94's series evaluated past their years, as the
// integration's last step and the light time of its last dates ask).
void planetPositions(PlanetTable& table, TwoPartJd tt, PlanetPositions& positions);

}  // namespace cometpos::perturbed

#include "perturbed/planets.h"

#include "numerics/hermite.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <erfa.h>

namespace cometpos::perturbed {

namespace {

constexpr double kAuKm = 149597870.7;
constexpr double kJ2000 = 2451545.0;

// The node spacing of each planet, days (see PlanetTable).
constexpr std::array<double, kPlanets> kStepDays = {1.0, 2.0, 2.0, 4.0, 16.0, 32.0, 64.0, 64.0};

std::array<double, 6> planetAtNode(int planet, double stepDays, long long index) {
  double pv[2][3];
  eraPlan94(kJ2000, static_cast<double>(index) * stepDays, planet + 1, pv);
  return {pv[0][0], pv[0][1], pv[0][2], pv[1][0], pv[1][1], pv[1][2]};
}

// Makes sure the table holds a planet's nodes `index` and `index` + 1.
void holdNodes(PlanetTable::Nodes& nodes, int planet, long long index) {
  // An empty table starts at the node first asked for, not at J2000.0, so the nodes between the
  // two are not computed.
  if (nodes.nodes.empty()) {
    nodes.stepDays = kStepDays[static_cast<std::size_t>(planet)];
    nodes.first = index;
    nodes.nodes.push_back(planetAtNode(planet, nodes.stepDays, index));
  }
  // The table has no gaps, so a distant index also fills in the nodes between. With first = 0, 10
  // nodes held and index = -1, count is 64 and first becomes -64.
  while (index < nodes.first) {
    // Extend backwards by at least as many nodes as the table holds, so that
    // a backward integration moves the table a few times in all, not for
    // every few nodes.
    const long long count =
        std::max({nodes.first - index, static_cast<long long>(nodes.nodes.size()), 64LL});
    std::vector<std::array<double, 6>> before;
    before.reserve(static_cast<std::size_t>(count) + nodes.nodes.size());
    for (long long i = nodes.first - count; i < nodes.first; ++i) {
      before.push_back(planetAtNode(planet, nodes.stepDays, i));
    }
    before.insert(before.end(), nodes.nodes.begin(), nodes.nodes.end());
    nodes.nodes.swap(before);
    // Must move together with the swap: nodes[0] is now count steps earlier, and lookups subtract
    // first from the index.
    nodes.first -= count;
  }
  // Runs until index + 1 is held too, since interpolation needs the node at each end of the
  // interval.
  while (index + 1 >= nodes.first + static_cast<long long>(nodes.nodes.size())) {
    nodes.nodes.push_back(planetAtNode(
        planet, nodes.stepDays, nodes.first + static_cast<long long>(nodes.nodes.size())));
  }
}

}  // namespace

const std::array<double, kPlanets> kPlanetGm = {
    kSunGm / 6023600.0,   kSunGm / 408523.719,  kSunGm / (332946.0487 / 1.0123000371),
    kSunGm / 3098703.59,  kSunGm / 1047.348644, kSunGm / 3497.9018,
    kSunGm / 22902.98,    kSunGm / 19412.26};

const std::array<double, kPlanets> kPlanetRadiusAu = {
    2440.5 / kAuKm, 6051.8 / kAuKm, 6378.137 / kAuKm, 3396.2 / kAuKm,
    71492.0 / kAuKm, 60268.0 / kAuKm, 25559.0 / kAuKm, 24764.0 / kAuKm};

bool planetsKnownAt(TwoPartJd tt, double marginDays) {
  const double jd = tt.jd1 + tt.jd2;
  return jd >= kPlanetsFirstJd - marginDays && jd <= kPlanetsLastJd + marginDays;
}

void planetPositions(PlanetTable& table, TwoPartJd tt, PlanetPositions& positions) {
  const double days = (tt.jd1 - kJ2000) + tt.jd2;
  // The integrator asks for many dates again within a step: a date's slot
  // of the recent ones by the bits of its days.
  std::uint64_t bits = 0;
  std::memcpy(&bits, &days, sizeof bits);
  PlanetTable::Recent& recent = table.recent[(bits * 0x9E3779B97F4A7C15ULL) >> (64 - PlanetTable::kRecentBits)];
  if (recent.days == days) {
    positions = recent.positions;
    return;
  }
  for (int p = 0; p < kPlanets; ++p) {
    PlanetTable::Nodes& nodes = table.planets[static_cast<std::size_t>(p)];
    const double step = kStepDays[static_cast<std::size_t>(p)];
    const double at = days / step;
    const long long index = static_cast<long long>(std::floor(at));
    const double s = at - static_cast<double>(index);  // 0 <= s < 1 within the interval
    if (index < nodes.first || index + 1 >= nodes.first + static_cast<long long>(nodes.nodes.size())) {
      holdNodes(nodes, p, index);
    }
    const std::array<double, 6>& a = nodes.nodes[static_cast<std::size_t>(index - nodes.first)];
    const std::array<double, 6>& b = nodes.nodes[static_cast<std::size_t>(index - nodes.first + 1)];
    // Cubic Hermite on [0, 1], the velocities' weights scaled to the interval.
    numerics::HermiteWeights w = numerics::hermiteWeights(s);
    w.w10 *= step;
    w.w11 *= step;
    for (int c = 0; c < 3; ++c) {
      const auto i = static_cast<std::size_t>(c);
      positions[static_cast<std::size_t>(p)][i] = numerics::hermite(w, a[i], a[i + 3], b[i], b[i + 3]);
    }
  }
  recent.days = days;
  recent.positions = positions;
}

}  // namespace cometpos::perturbed

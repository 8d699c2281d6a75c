// The dates the benchmarks time, shared with the test that counts their
// mathematical function calls.
#pragma once

#include <optional>

#include "classic/position/prepared_orbit.h"

namespace cometpos::bench {

struct DateCase {
  const char* name;
  float q, e, w, node, i;     // AU, degrees (ecliptic and equinox of 1950.0)
  float perihelion[3];        // year, month, day
  float requested[3];         // year, month, day
};

// Elliptic (bisection), near-parabolic (the series, 1986 comet near
// perihelion) and hyperbolic (the series, e = 1.2).
inline constexpr DateCase kCases[] = {
    {"elliptic", 1.0f, 0.5f, 30.0f, 60.0f, 10.0f, {2000, 1, 1.5f}, {2000, 3, 1}},
    {"near-parabolic", 0.587104f, 0.967277f, 111.8466f, 58.144f, 162.2421f, {1986, 2, 9.459f},
     {1986, 3, 15.5f}},
    {"hyperbolic", 1.2f, 1.3f, 200.0f, 10.0f, 45.0f, {2010, 5, 5}, {2010, 5, 20}},
};

// The day of February 1985 that bench/dialogue.sh types in its pass i.
inline float sessionDay(unsigned i) { return static_cast<float>(9 + i % 730) + 0.25f; }

// Everything prepared once per run for one case.
struct PreparedCase {
  ClassicOrbit orbit;
  JulianDate requested;
};

inline CometElements elementsOf(const DateCase& c) {
  CometElements elements;
  elements.perihelionDate = toJulianDate(c.perihelion[0], c.perihelion[1], c.perihelion[2]);
  elements.perihelionDistance = c.q;
  elements.eccentricity = c.e;
  elements.argOfPerihelion = c.w;
  elements.ascendingNode = c.node;
  elements.inclination = c.i;
  return elements;
}

inline PreparedCase prepare(const DateCase& c) {
  return {prepareClassicOrbit(elementsOf(c), HyperbolaPolicy::OutOfRange),
          toJulianDate(c.requested[0], c.requested[1], c.requested[2])};
}

inline std::optional<SkyPosition> position(const PreparedCase& p) {
  const std::optional<DateGeometry> geometry = geometryAt(p.orbit, p.requested);
  if (!geometry) return std::nullopt;
  return geometry->place;
}

// Sine, cosine, arctangent, square root and power calls for one date of each
// case (checked by math_call_count_test): the Sun's series 39, the
// heliocentric vector 2, the place 4, and the orbit: elliptic 29 (one power,
// 24 sines, 2 cosines, a root and an arctangent); near-parabolic 3 roots,
// 12 per pass of the series (two passes in both cases) and 7 after it.
inline constexpr int kMathCalls[] = {74, 79, 79};

}  // namespace cometpos::bench

// The orbit's fields of a comet record written from numbers in a test, so
// that each engine reads back the numbers meant: parseDecimal the very
// doubles, parseNumber the nearest floats.
#pragma once

#include <cstdio>
#include <string>

#include "catalog/mpc_line.h"

namespace cometpos::testing {

inline std::string exactText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// Perihelion year, month and day (TT), q (AU), e, omega, Omega and i
// (degrees, ecliptic and equinox J2000.0).
inline MpcOrbitFields orbitFields(int year, int month, double day, double q, double e, double argDeg,
                                  double nodeDeg, double inclinationDeg) {
  return {std::to_string(year), std::to_string(month), exactText(day),     exactText(q),
          exactText(e),         exactText(argDeg),     exactText(nodeDeg), exactText(inclinationDeg)};
}

}  // namespace cometpos::testing

// The Earth's position and velocity from ERFA's eraEpv00, directly or
// interpolated for tables of many dates.
#pragma once

#include "timescale/instant.h"

namespace cometpos::precise {

// The Earth's heliocentric and barycentric position (AU) and velocity
// (AU/day), BCRS (ICRS axes), at one TT date.
struct EarthState {
  double heliocentricPosition[3] = {0.0, 0.0, 0.0};
  double heliocentricVelocity[3] = {0.0, 0.0, 0.0};
  double barycentricPosition[3] = {0.0, 0.0, 0.0};
  double barycentricVelocity[3] = {0.0, 0.0, 0.0};
};

// The Earth at the TT date tt (TDB is taken as TT: they differ by under 2 ms).
// Method and accuracy: eraEpv00 (VSOP2000 fitted to DE405), a few km in the
// heliocentric position between 1900 and 2100 and growing slowly outside.
EarthState earthAt(TwoPartJd tt);

// The state of an interpolating evaluator of eraEpv00: one segment of
// kSpanDays days, on a grid aligned to J2000.0, with Chebyshev series of
// degree 2 kNodes - 1 for the heliocentric and barycentric positions, fitted to
// eraEpv00's positions and velocities at kNodes Chebyshev points (Hermite
// interpolation), and their derivatives for the velocities. Plain data, owned
// by the caller (one per table being computed); default-constructed is empty.
struct EarthEphemeris {
  static constexpr int kNodes = 15;
  static constexpr int kCoefficients = 2 * kNodes;
  static constexpr double kSpanDays = 32.0;

  bool haveSegment = false;
  double segmentStartJd = 0.0;  // TT Julian date of the segment's start
  bool haveLastRequest = false;
  double lastRequestJd = 0.0;   // the last date asked for (jd1 + jd2), for the choice below
  // coefficients[j][c]: term j of component c (heliocentric position x, y, z,
  // velocity x, y, z, then the same barycentric), the argument x in [-1, 1].
  double coefficients[kCoefficients][12] = {};
};

// The Earth at the TT date tt, through the evaluator: inside its current
// segment by the Chebyshev series (within 1e-12 AU and 1e-11 AU/day of
// eraEpv00 as measured between 1900 and 2100); outside it, either a new
// segment is built (kNodes calls of eraEpv00) when the step from the last
// date asked for promises more than kNodes dates in the new segment, or
// eraEpv00 is called directly, so that a sparse table (dates more than about
// two days apart, or jumping about) costs no more than direct calls. Tables at
// a fixed step of up to two days are interpolated: 15 calls per 32 days.
EarthState earthAt(EarthEphemeris& ephemeris, TwoPartJd tt);

}  // namespace cometpos::precise

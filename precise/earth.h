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
// kSpanDays days, on a grid aligned to J2000.0, with Chebyshev coefficients of
// degree kDegree for each of the twelve components. Plain data, owned by the
// caller (one per table being computed); zero-initialised means empty.
struct EarthEphemeris {
  static constexpr int kDegree = 28;
  static constexpr double kSpanDays = 32.0;
  static constexpr int kNodes = kDegree + 1;

  bool haveSegment = false;
  double segmentStartJd = 0.0;  // TT Julian date of the segment's start
  bool haveLastRequest = false;
  double lastRequestJd = 0.0;   // the last date asked for (jd1 + jd2), for the choice below
  double coefficients[12][kNodes] = {};
};

// The Earth at the TT date tt, through the evaluator: inside its current
// segment by Chebyshev interpolation (within 1e-12 AU and 1e-14 AU/day of
// eraEpv00 as measured over 1900-2100: the nodes are eraEpv00 values at the
// Chebyshev points of the segment); outside it, either a new segment is built
// (kNodes calls of eraEpv00) when the step from the last date asked for
// promises more than kNodes dates in the new segment, or eraEpv00 is called
// directly, so that a sparse table (dates days apart) costs no more than
// direct calls. Tables at a fixed step of up to a day are interpolated.
EarthState earthAt(EarthEphemeris& ephemeris, TwoPartJd tt);

}  // namespace cometpos::precise

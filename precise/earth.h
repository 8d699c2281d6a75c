// The Earth's position and velocity from ERFA's eraEpv00, directly or
// through its series on 32-day segments (precise/earth_fit.h).
#pragma once

#include "precise/earth_fit.h"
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

// The state of the Earth's evaluator: the segment last asked for, one of
// kSpanDays days on a grid aligned to J2000.0 (precise/earth_fit.h), its
// series of the heliocentric positions and of the Sun's barycentric ones
// (the barycentric less the heliocentric: their terms beyond kSunTerms are
// below 4e-16 AU, the fit's rounding), and of their derivatives for the
// velocities. Plain data, owned by the caller (one per table being
// computed); default-constructed is empty.
struct EarthEphemeris {
  static constexpr int kCoefficients = kEarthTerms;
  static constexpr int kSunTerms = 15;
  static constexpr double kSpanDays = kEarthSpanDays;

  bool haveSegment = false;
  long segmentIndex = 0;        // the segment starts at J2000.0 + segmentIndex kSpanDays (TT)
  double segmentStartJd = 0.0;  // TT Julian date of the segment's start
  // [j][c]: term j of component c (position x, y, z, velocity x, y, z), the
  // argument x in [-1, 1]; AU and AU/day, BCRS (ICRS axes).
  double heliocentric[kCoefficients][6] = {};  // the Earth from the Sun
  double sun[kSunTerms][6] = {};               // the Sun from the barycentre
};

// The Earth at the TT date tt, through the evaluator: the series of the
// date's segment, from the table compiled in for 1900-2100
// (precise/earth_table.h) or, outside those years, fitted on first use
// (kEarthFitNodes calls of eraEpv00 a segment). A date's figures depend on the
// date alone, never on the dates asked before it. Accuracy: within 1e-12 AU
// and 1e-11 AU/day of eraEpv00 as measured between 1900 and 2100 (the Sun's
// series cut at kSunTerms adds under 5e-15 AU). Dates
// beyond a billion days, or not finite, are eraEpv00's own.
EarthState earthAt(EarthEphemeris& ephemeris, TwoPartJd tt);

}  // namespace cometpos::precise

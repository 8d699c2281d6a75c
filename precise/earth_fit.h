// The Earth's 32-day segments: Chebyshev series fitted to ERFA's eraEpv00 on a
// grid aligned to J2000.0, the same fit at build time (precise/earth_table.h,
// the years compiled in) and at run time (the years outside them).
#pragma once

namespace cometpos::precise {

// One segment of kSpanDays days starting at J2000.0 + index kSpanDays (TT),
// index any integer; series of degree kTerms - 1 in x in [-1, 1].
inline constexpr int kEarthFitNodes = 15;
inline constexpr int kEarthTerms = 2 * kEarthFitNodes;
inline constexpr double kEarthSpanDays = 32.0;

// The series of the Earth's positions (AU, BCRS, ICRS axes) over segment
// index: positions[j][c], term j of component c, heliocentric x, y, z then
// barycentric x, y, z. At the Chebyshev points x_k = cos(pi (k + 1/2) /
// kEarthFitNodes) each series takes eraEpv00's position and its derivative
// eraEpv00's velocity (numerics::chebyshevHermiteCoefficients: 2
// kEarthFitNodes conditions for as many terms, solved by Gaussian
// elimination with partial pivoting).
// Accuracy: within 1e-12 AU and 1e-11 AU/day (the derivative) of eraEpv00
// as measured between 1900 and 2100. Costs kEarthFitNodes calls of eraEpv00.
void fitEarthSegment(long index, double positions[kEarthTerms][6]);

}  // namespace cometpos::precise

#include "precise/earth.h"

#include "numerics/chebyshev.h"
#include "precise/earth_table.h"

#include <erfa.h>
#include <erfam.h>

#include <cmath>

namespace cometpos::precise {
namespace {

using E = EarthEphemeris;
constexpr int kN = E::kCoefficients;

EarthState fromPv(const double pvh[2][3], const double pvb[2][3]) {
  EarthState s;
  for (int i = 0; i < 3; ++i) {
    s.heliocentricPosition[i] = pvh[0][i];
    s.heliocentricVelocity[i] = pvh[1][i];
    s.barycentricPosition[i] = pvb[0][i];
    s.barycentricVelocity[i] = pvb[1][i];
  }
  return s;
}

// Makes segment index the evaluator's: the heliocentric position series from
// the table or the fit, and the Sun's barycentric ones (the barycentric less
// the heliocentric) to kSunTerms terms, then the series of their
// derivatives.
void loadSegment(E& eph, long index) {
  const double daysPerUnit = 0.5 * E::kSpanDays;  // dt/dx
  double fitted[kN][6];
  const long s = index - kEarthTableFirstIndex;
  const bool compiledIn = s >= 0 && s < kEarthTableSegments;
  if (!compiledIn) fitEarthSegment(index, fitted);
  const double(*b)[6] = compiledIn ? kEarthTable[s] : fitted;
  double sun[E::kSunTerms][6];
  for (int j = 0; j < E::kSunTerms; ++j) {
    for (int i = 0; i < 3; ++i) sun[j][i] = b[j][3 + i] - b[j][i];
  }
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < kN; ++j) eph.heliocentric[j][i] = b[j][i];
    numerics::chebyshevDerivative([&](int j) { return b[j][i]; }, kN, daysPerUnit,
                                  [&](int j) -> double& { return eph.heliocentric[j][3 + i]; });
    for (int j = 0; j < E::kSunTerms; ++j) eph.sun[j][i] = sun[j][i];
    numerics::chebyshevDerivative([&](int j) { return sun[j][i]; }, E::kSunTerms, daysPerUnit,
                                  [&](int j) -> double& { return eph.sun[j][3 + i]; });
  }
  eph.segmentIndex = index;
  eph.segmentStartJd = ERFA_DJ00 + static_cast<double>(index) * E::kSpanDays;
  eph.haveSegment = true;
}

EarthState evaluate(const E& eph, double x) {
  double h[6], sun[6];
  numerics::clenshawSums<6>([&eph](int j, int i) { return eph.heliocentric[j][i]; }, kN, x, h);
  numerics::clenshawSums<6>([&eph](int j, int i) { return eph.sun[j][i]; }, E::kSunTerms, x, sun);
  EarthState s;
  for (int i = 0; i < 3; ++i) {
    s.heliocentricPosition[i] = h[i];
    s.heliocentricVelocity[i] = h[3 + i];
    s.barycentricPosition[i] = h[i] + sun[i];
    s.barycentricVelocity[i] = h[3 + i] + sun[3 + i];
  }
  return s;
}

}  // namespace

EarthState earthAt(TwoPartJd tt) {
  double pvh[2][3], pvb[2][3];
  (void)eraEpv00(tt.jd1, tt.jd2, pvh, pvb);  // status 1 (outside 1900-2100) only warns
  return fromPv(pvh, pvb);
}

EarthState earthAt(EarthEphemeris& eph, TwoPartJd tt) {
  const double jd = tt.jd1 + tt.jd2;
  if (!std::isfinite(jd) || std::fabs(jd) > 1e9) return earthAt(tt);
  // Well inside the segment in hand (a millionth of a day from its ends, far
  // beyond the rounding of either sum), the date's segment is that one.
  if (eph.haveSegment) {
    const double u = (tt.jd1 - eph.segmentStartJd) + tt.jd2;
    if (u > 1e-6 && u < E::kSpanDays - 1e-6) return evaluate(eph, 2.0 * u / E::kSpanDays - 1.0);
  }
  // The segment by the date alone, so that what was asked before never matters.
  const long index = static_cast<long>(std::floor(((tt.jd1 - ERFA_DJ00) + tt.jd2) / E::kSpanDays));
  if (!eph.haveSegment || eph.segmentIndex != index) loadSegment(eph, index);
  const double u = (tt.jd1 - eph.segmentStartJd) + tt.jd2;  // days into it, each part of the date apart
  return evaluate(eph, std::fmin(1.0, std::fmax(-1.0, 2.0 * u / E::kSpanDays - 1.0)));
}

}  // namespace cometpos::precise

#include "precise/earth.h"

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

// Makes segment index the evaluator's: its position series from the table or
// the fit, then the derivative series: d_{j-1} = d_{j+1} + 2 j c_j, d_0 halved.
void loadSegment(E& eph, long index) {
  const double daysPerUnit = 0.5 * E::kSpanDays;  // dt/dx
  double fitted[kN][6];
  const long s = index - kEarthTableFirstIndex;
  const bool compiledIn = s >= 0 && s < kEarthTableSegments;
  if (!compiledIn) fitEarthSegment(index, fitted);
  const double(*b)[6] = compiledIn ? kEarthTable[s] : fitted;
  const int component[6] = {0, 1, 2, 6, 7, 8};  // where each position goes; its velocity at +3
  for (int m = 0; m < 6; ++m) {
    const int c = component[m];
    for (int j = 0; j < kN; ++j) eph.coefficients[j][c] = b[j][m];
    double next2 = 0.0, next1 = 0.0;  // d_{j+1}, d_j while going down
    eph.coefficients[kN - 1][c + 3] = 0.0;
    for (int j = kN - 1; j >= 1; --j) {
      const double d = next2 + 2.0 * static_cast<double>(j) * b[j][m];  // d_{j-1}
      eph.coefficients[j - 1][c + 3] = d / daysPerUnit;
      next2 = next1;
      next1 = d;
    }
    eph.coefficients[0][c + 3] *= 0.5;
  }
  eph.segmentIndex = index;
  eph.segmentStartJd = ERFA_DJ00 + static_cast<double>(index) * E::kSpanDays;
  eph.haveSegment = true;
}

// Clenshaw's sum of the twelve series at x in [-1, 1], side by side.
EarthState evaluate(const E& eph, double x) {
  double b1[12] = {}, b2[12] = {};
  for (int j = kN - 1; j >= 1; --j) {
    for (int c = 0; c < 12; ++c) {
      const double t = 2.0 * x * b1[c] - b2[c] + eph.coefficients[j][c];
      b2[c] = b1[c];
      b1[c] = t;
    }
  }
  double out[12];
  for (int c = 0; c < 12; ++c) out[c] = x * b1[c] - b2[c] + eph.coefficients[0][c];
  EarthState s;
  for (int i = 0; i < 3; ++i) {
    s.heliocentricPosition[i] = out[i];
    s.heliocentricVelocity[i] = out[3 + i];
    s.barycentricPosition[i] = out[6 + i];
    s.barycentricVelocity[i] = out[9 + i];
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
  // The segment by the date alone, so that what was asked before never matters.
  const long index = static_cast<long>(std::floor(((tt.jd1 - ERFA_DJ00) + tt.jd2) / E::kSpanDays));
  if (!eph.haveSegment || eph.segmentIndex != index) loadSegment(eph, index);
  const double u = (tt.jd1 - eph.segmentStartJd) + tt.jd2;  // days into it, each part of the date apart
  return evaluate(eph, std::fmin(1.0, std::fmax(-1.0, 2.0 * u / E::kSpanDays - 1.0)));
}

}  // namespace cometpos::precise

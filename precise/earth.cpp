#include "precise/earth.h"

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

// Fits the segment [startJd, startJd + kSpanDays]: at the Chebyshev points
// x_k = cos(pi (k + 1/2) / kNodes) the series of each position takes
// eraEpv00's value and its derivative eraEpv00's velocity, 2 kNodes
// conditions for 2 kNodes coefficients, solved by Gaussian elimination with
// partial pivoting; the velocities' series are the derivatives of the
// positions' series.
void buildSegment(E& eph, double startJd) {
  const double daysPerUnit = 0.5 * E::kSpanDays;  // dt/dx
  double a[kN][kN];
  double b[kN][6];  // helio x, y, z, bary x, y, z
  for (int k = 0; k < E::kNodes; ++k) {
    const double x = std::cos(ERFA_DPI * (static_cast<double>(k) + 0.5) / static_cast<double>(E::kNodes));
    double pvh[2][3], pvb[2][3];
    (void)eraEpv00(startJd, daysPerUnit * (1.0 + x), pvh, pvb);
    // T_j(x) and T_j'(x) by their recurrences.
    double t0 = 1.0, t1 = x, d0 = 0.0, d1 = 1.0;
    for (int j = 0; j < kN; ++j) {
      double t, d;
      if (j == 0) {
        t = 1.0;
        d = 0.0;
      } else if (j == 1) {
        t = x;
        d = 1.0;
      } else {
        t = 2.0 * x * t1 - t0;
        d = 2.0 * t1 + 2.0 * x * d1 - d0;
        t0 = t1;
        t1 = t;
        d0 = d1;
        d1 = d;
      }
      a[2 * k][j] = t;
      a[2 * k + 1][j] = d / daysPerUnit;
    }
    for (int i = 0; i < 3; ++i) {
      b[2 * k][i] = pvh[0][i];
      b[2 * k][3 + i] = pvb[0][i];
      b[2 * k + 1][i] = pvh[1][i];
      b[2 * k + 1][3 + i] = pvb[1][i];
    }
  }
  for (int col = 0; col < kN; ++col) {
    int pivot = col;
    for (int row = col + 1; row < kN; ++row) {
      if (std::fabs(a[row][col]) > std::fabs(a[pivot][col])) pivot = row;
    }
    if (pivot != col) {
      for (int j = 0; j < kN; ++j) std::swap(a[col][j], a[pivot][j]);
      for (int j = 0; j < 6; ++j) std::swap(b[col][j], b[pivot][j]);
    }
    for (int row = col + 1; row < kN; ++row) {
      const double f = a[row][col] / a[col][col];
      for (int j = col; j < kN; ++j) a[row][j] -= f * a[col][j];
      for (int j = 0; j < 6; ++j) b[row][j] -= f * b[col][j];
    }
  }
  for (int row = kN - 1; row >= 0; --row) {
    for (int j = 0; j < 6; ++j) {
      double s = b[row][j];
      for (int i = row + 1; i < kN; ++i) s -= a[row][i] * b[i][j];
      b[row][j] = s / a[row][row];
    }
  }
  // Positions, then the derivative series: d_{j-1} = d_{j+1} + 2 j c_j, d_0 halved.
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
  eph.segmentStartJd = startJd;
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
  if (!std::isfinite(jd)) return earthAt(tt);
  const double previous = eph.lastRequestJd;
  const bool hadPrevious = eph.haveLastRequest;
  eph.lastRequestJd = jd;
  eph.haveLastRequest = true;

  if (eph.haveSegment) {
    // Days into the segment, each part of the date taken separately.
    const double u = (tt.jd1 - eph.segmentStartJd) + tt.jd2;
    if (u >= 0.0 && u <= E::kSpanDays) return evaluate(eph, 2.0 * u / E::kSpanDays - 1.0);
  }
  const double step = hadPrevious ? std::fabs(jd - previous) : E::kSpanDays;
  if (!(step * static_cast<double>(E::kNodes) < E::kSpanDays) || std::fabs(jd) > 1e9) {
    return earthAt(tt);
  }
  const double index = std::floor(((tt.jd1 - ERFA_DJ00) + tt.jd2) / E::kSpanDays);
  buildSegment(eph, ERFA_DJ00 + index * E::kSpanDays);
  const double u = (tt.jd1 - eph.segmentStartJd) + tt.jd2;
  return evaluate(eph, std::fmin(1.0, std::fmax(-1.0, 2.0 * u / E::kSpanDays - 1.0)));
}

}  // namespace cometpos::precise

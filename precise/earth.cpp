#include "precise/earth.h"

#include <erfa.h>
#include <erfam.h>

#include <cmath>

namespace cometpos::precise {
namespace {

using E = EarthEphemeris;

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

// The Chebyshev points of [-1, 1] used as nodes: x_k = cos(pi (k + 1/2) / n).
double node(int k) {
  return std::cos(ERFA_DPI * (static_cast<double>(k) + 0.5) / static_cast<double>(E::kNodes));
}

void buildSegment(E& eph, double startJd) {
  double values[E::kNodes][12];
  for (int k = 0; k < E::kNodes; ++k) {
    double pvh[2][3], pvb[2][3];
    (void)eraEpv00(startJd, 0.5 * E::kSpanDays * (1.0 + node(k)), pvh, pvb);
    for (int i = 0; i < 3; ++i) {
      values[k][i] = pvh[0][i];
      values[k][3 + i] = pvh[1][i];
      values[k][6 + i] = pvb[0][i];
      values[k][9 + i] = pvb[1][i];
    }
  }
  // c_j = (2 / n) sum_k f(x_k) T_j(x_k), T_j(x_k) = cos(j pi (k + 1/2) / n).
  for (int c = 0; c < 12; ++c) {
    for (int j = 0; j < E::kNodes; ++j) eph.coefficients[c][j] = 0.0;
  }
  for (int k = 0; k < E::kNodes; ++k) {
    const double theta = ERFA_DPI * (static_cast<double>(k) + 0.5) / static_cast<double>(E::kNodes);
    for (int j = 0; j < E::kNodes; ++j) {
      const double t = std::cos(static_cast<double>(j) * theta);
      for (int c = 0; c < 12; ++c) eph.coefficients[c][j] += values[k][c] * t;
    }
  }
  for (int c = 0; c < 12; ++c) {
    for (int j = 0; j < E::kNodes; ++j) eph.coefficients[c][j] *= 2.0 / static_cast<double>(E::kNodes);
    eph.coefficients[c][0] *= 0.5;
  }
  eph.segmentStartJd = startJd;
  eph.haveSegment = true;
}

// Clenshaw's sum of the twelve series at x in [-1, 1].
EarthState evaluate(const E& eph, double x) {
  double out[12];
  for (int c = 0; c < 12; ++c) {
    const double* a = eph.coefficients[c];
    double b1 = 0.0, b2 = 0.0;
    for (int j = E::kDegree; j >= 1; --j) {
      const double t = 2.0 * x * b1 - b2 + a[j];
      b2 = b1;
      b1 = t;
    }
    out[c] = x * b1 - b2 + a[0];
  }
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

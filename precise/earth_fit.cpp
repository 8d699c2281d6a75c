#include "precise/earth_fit.h"

#include <erfa.h>
#include <erfam.h>

#include <cmath>
#include <utility>

namespace cometpos::precise {

void fitEarthSegment(long index, double positions[kEarthTerms][6]) {
  constexpr int kN = kEarthTerms;
  const double startJd = ERFA_DJ00 + static_cast<double>(index) * kEarthSpanDays;
  const double daysPerUnit = 0.5 * kEarthSpanDays;  // dt/dx
  double a[kN][kN];
  double b[kN][6];  // helio x, y, z, bary x, y, z
  for (int k = 0; k < kEarthFitNodes; ++k) {
    const double x = std::cos(ERFA_DPI * (static_cast<double>(k) + 0.5) / static_cast<double>(kEarthFitNodes));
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
  for (int j = 0; j < kN; ++j) {
    for (int m = 0; m < 6; ++m) positions[j][m] = b[j][m];
  }
}

}  // namespace cometpos::precise

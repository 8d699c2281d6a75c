// Chebyshev series: the fit of a function on an interval from its values
// at the Chebyshev points, or from its values and slopes there, the
// series' sum by Clenshaw's recurrence, the series of its derivative, and
// an interval bisected until its fits are close enough.
#pragma once

#include <cmath>
#include <numbers>
#include <utility>

namespace cometpos::numerics {

// The Chebyshev point x_k = cos(pi (k + 1/2) / n) of [-1, 1], k = 0 .. n-1
// (the zeros of T_n, from 1 down to -1).
inline double chebyshevPoint(int k, int n) { return std::cos(std::numbers::pi * (k + 0.5) / n); }

// The n Chebyshev points of [-1, 1] and the cosines cos(pi j (k + 1/2) / n)
// of the coefficients, made once per n.
template <int n>
struct ChebyshevTables {
  double points[n];
  double cosines[n][n];
  ChebyshevTables() {
    for (int k = 0; k < n; ++k) points[k] = chebyshevPoint(k, n);
    for (int j = 0; j < n; ++j) {
      for (int k = 0; k < n; ++k) cosines[j][k] = std::cos(std::numbers::pi * j * (k + 0.5) / n);
    }
  }
};

template <int n>
inline const ChebyshevTables<n> kChebyshevTables;

// The point of [t0, t1] that x in [-1, 1] stands for, and back.
inline double chebyshevTime(double t0, double t1, double x) { return 0.5 * (t0 + t1) + 0.5 * (t1 - t0) * x; }
inline double chebyshevArgument(double t0, double t1, double t) { return (2.0 * t - t0 - t1) / (t1 - t0); }

// The n coefficients c_j = (2 - [j = 0]) / n sum_k f(x_k) cos(pi j (k + 1/2) / n)
// of the series sum_j c_j T_j(x) that interpolates f at the n Chebyshev
// points, from values[k] = f(x_k) (Press et al., Numerical Recipes, 3rd
// ed., 5.8). `value(k)` gives values[k].
template <int n, class Value>
void chebyshevCoefficients(Value&& value, double coefficients[n]) {
  const ChebyshevTables<n>& tables = kChebyshevTables<n>;
  for (int j = 0; j < n; ++j) {
    double sum = 0.0;
    for (int k = 0; k < n; ++k) sum += value(k) * tables.cosines[j][k];
    coefficients[j] = (j == 0 ? 1.0 : 2.0) * sum / n;
  }
}

// The 2n coefficients c_j of the series sum_j c_j T_j(x) of degree 2n - 1
// that takes the given values and slopes at the n Chebyshev points x_k =
// chebyshevPoint(k, n): osculating (Hermite) interpolation, the 2n
// conditions solved by Gaussian elimination with partial pivoting, for m
// functions at once. value(k, i) is function i at x_k, slope(k, i) its
// derivative there per unit of t, where t's units per unit of x are tPerX;
// coefficients[j][i] (2n rows) receives term j of function i. T_j(x_k) and
// T_j'(x_k) by their recurrences, T_j = 2x T_{j-1} - T_{j-2} and
// T_j' = 2 T_{j-1} + 2x T_{j-1}' - T_{j-2}'.
template <int n, int m, class Value, class Slope>
void chebyshevHermiteCoefficients(Value&& value, Slope&& slope, double tPerX, double (*coefficients)[m]) {
  constexpr int kN = 2 * n;
  double a[kN][kN];
  double b[kN][m];
  for (int k = 0; k < n; ++k) {
    const double x = chebyshevPoint(k, n);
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
      a[2 * k + 1][j] = d / tPerX;
    }
    for (int i = 0; i < m; ++i) {
      b[2 * k][i] = value(k, i);
      b[2 * k + 1][i] = slope(k, i);
    }
  }
  for (int col = 0; col < kN; ++col) {
    int pivot = col;
    for (int row = col + 1; row < kN; ++row) {
      if (std::fabs(a[row][col]) > std::fabs(a[pivot][col])) pivot = row;
    }
    if (pivot != col) {
      for (int j = 0; j < kN; ++j) std::swap(a[col][j], a[pivot][j]);
      for (int j = 0; j < m; ++j) std::swap(b[col][j], b[pivot][j]);
    }
    for (int row = col + 1; row < kN; ++row) {
      const double f = a[row][col] / a[col][col];
      for (int j = col; j < kN; ++j) a[row][j] -= f * a[col][j];
      for (int j = 0; j < m; ++j) b[row][j] -= f * b[col][j];
    }
  }
  for (int row = kN - 1; row >= 0; --row) {
    for (int j = 0; j < m; ++j) {
      double s = b[row][j];
      for (int i = row + 1; i < kN; ++i) s -= a[row][i] * b[i][j];
      b[row][j] = s / a[row][row];
    }
  }
  for (int j = 0; j < kN; ++j) {
    for (int i = 0; i < m; ++i) coefficients[j][i] = b[j][i];
  }
}

// sum_j c_j T_j(x), j = 0 .. n-1, x in [-1, 1], for m series side by side,
// by Clenshaw's recurrence (Clenshaw 1955; Numerical Recipes, 5.8):
// coefficient(j, i) gives term j of series i, out[i] receives its sum.
template <int m, class Coefficient>
void clenshawSums(Coefficient&& coefficient, int n, double x, double (&out)[m]) {
  double b1[m] = {}, b2[m] = {};
  for (int j = n - 1; j >= 1; --j) {
    for (int i = 0; i < m; ++i) {
      const double b0 = 2.0 * x * b1[i] - b2[i] + coefficient(j, i);
      b2[i] = b1[i];
      b1[i] = b0;
    }
  }
  for (int i = 0; i < m; ++i) out[i] = x * b1[i] - b2[i] + coefficient(0, i);
}

// The same for one series, coefficients[j] its term j.
inline double clenshawSum(const double* coefficients, int n, double x) {
  double sum[1];
  clenshawSums<1>([coefficients](int j, int) { return coefficients[j]; }, n, x, sum);
  return sum[0];
}

// The n terms of the series of the derivative d/dt of sum_j c_j T_j(x),
// j = 0 .. n-1, where t's units per unit of x are tPerX: d_{j-1} = d_{j+1} +
// 2 j c_j from d_n = d_{n-1} = 0, d_0 halved, each divided by tPerX
// (Numerical Recipes, 5.9). coefficient(j) gives c_j, derivative(j) the
// place of the derivative's term j.
template <class Coefficient, class Derivative>
void chebyshevDerivative(Coefficient&& coefficient, int n, double tPerX, Derivative&& derivative) {
  double next2 = 0.0, next1 = 0.0;  // d_{j+1}, d_j while going down
  derivative(n - 1) = 0.0;
  for (int j = n - 1; j >= 1; --j) {
    const double d = next2 + 2.0 * static_cast<double>(j) * coefficient(j);  // d_{j-1}
    derivative(j - 1) = d / tPerX;
    next2 = next1;
    next1 = d;
  }
  derivative(0) *= 0.5;
}

// The fits of [t0, t1], in increasing time: fit(t0, t1) fitted and kept
// when its error(fit, t0, t1) is tolerance or less, else the interval cut
// in halves and each half fitted so in turn, at most maxDepth times down;
// a piece at the greatest depth is kept whatever its error. `keep(fit)`
// receives each piece kept.
template <class Fit, class Error, class Keep>
void bisectedFits(double t0, double t1, Fit&& fit, Error&& error, double tolerance, int maxDepth, Keep&& keep,
                  int depth = 0) {
  auto piece = fit(t0, t1);
  if (error(piece, t0, t1) > tolerance && depth < maxDepth) {
    const double middle = 0.5 * (t0 + t1);
    bisectedFits(t0, middle, fit, error, tolerance, maxDepth, keep, depth + 1);
    bisectedFits(middle, t1, fit, error, tolerance, maxDepth, keep, depth + 1);
    return;
  }
  keep(piece);
}

}  // namespace cometpos::numerics

// Chebyshev series: the fit of a function on an interval from its values
// at the Chebyshev points, the series' sum by Clenshaw's recurrence, and
// an interval bisected until its fits are close enough.
#pragma once

#include <cmath>
#include <numbers>

namespace cometpos::numerics {

// The n Chebyshev points x_k = cos(pi (k + 1/2) / n) of [-1, 1] and the
// cosines cos(pi j (k + 1/2) / n) of the coefficients, made once per n.
template <int n>
struct ChebyshevTables {
  double points[n];
  double cosines[n][n];
  ChebyshevTables() {
    for (int k = 0; k < n; ++k) points[k] = std::cos(std::numbers::pi * (k + 0.5) / n);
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

// sum_j c_j T_j(x), j = 0 .. n-1, x in [-1, 1], by Clenshaw's recurrence
// (Clenshaw 1955; Numerical Recipes, 5.8).
inline double clenshawSum(const double* coefficients, int n, double x) {
  double b1 = 0.0;
  double b2 = 0.0;
  for (int j = n - 1; j >= 1; --j) {
    const double b0 = 2.0 * x * b1 - b2 + coefficients[j];
    b2 = b1;
    b1 = b0;
  }
  return x * b1 - b2 + coefficients[0];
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

// The shared numerics against answers known in closed form: the least
// point of functions whose minimum is known, cubics and the Moon-like
// circle through the Hermite form, and Chebyshev fits of functions whose
// values are computed directly, the bisection of an interval included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "numerics/chebyshev.h"
#include "numerics/golden_section.h"
#include "numerics/hermite.h"

namespace cometpos::numerics {
namespace {

TEST(GoldenSection, FindsKnownMinimaToTheTolerance) {
  const struct {
    const char* what;
    double (*f)(double);
    double a, b, at;
  } cases[] = {
      {"parabola", [](double x) { return (x - 0.3) * (x - 0.3) + 2.0; }, -1.0, 2.0, 0.3},
      {"cosine", [](double x) { return std::cos(x); }, 2.0, 4.0, std::numbers::pi},
      {"quartic, flat bottom", [](double x) { return std::pow(x - 1.25, 4); }, 0.0, 3.0, 1.25},
      {"minimum at the left end", [](double x) { return x; }, 0.0, 1.0, 0.0},
      {"minimum at the right end", [](double x) { return -x; }, 0.0, 1.0, 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const GoldenSearch found = goldenSectionMinimum(c.f, c.a, c.b, 1e-6);
    EXPECT_LE(found.b - found.a, 1e-6);
    EXPECT_LE(found.a, found.at);
    EXPECT_LE(found.at, found.b);
    // Within the bracket (a smooth minimum's place is known to no better than
    // the square root of the rounding, 1.5e-8); a quartic's bottom is flat
    // to 1e-12 within 1e-3 of it.
    EXPECT_NEAR(found.at, c.at, c.what[0] == 'q' ? 1e-3 : 1e-6);
    EXPECT_EQ(found.value, c.f(found.at));
  }
  // A flat stretch: ties keep the left point's side, or the right one's.
  const auto flat = [](double) { return 1.0; };
  EXPECT_NEAR(goldenSectionMinimum(flat, 2.0, 3.0, 1e-6).at, 2.0, 1e-6);
  EXPECT_NEAR(goldenSectionMinimum(flat, 2.0, 3.0, 1e-6, false).at, 3.0, 1e-6);
  // A stop test of the caller's: the bracket in seconds of a day's span.
  int evaluations = 0;
  const GoldenSearch seconds = goldenSectionMinimum(
      [&](double x) { ++evaluations; return std::fabs(x - 0.7); }, 0.0, 1.0,
      [](double a, double b) { return (b - a) * 86400.0 > 1.0; });
  EXPECT_LE((seconds.b - seconds.a) * 86400.0, 1.0);
  EXPECT_NEAR(seconds.at, 0.7, 1.0 / 86400.0);
  // Each evaluation but the first two shrinks the bracket by 1/phi: 24 of them to a second of a day.
  EXPECT_EQ(evaluations, 2 + static_cast<int>(std::ceil(std::log(86400.0) / std::log(1.0 / kInverseGolden))));
}

TEST(Hermite, ExactForCubicsAndTheirSlopes) {
  // p(t) = 2 t^3 - t^2 + 0.5 t - 3 on [1, 3], slopes per unit of s = (t - 1) / 2.
  const auto p = [](double t) { return 2 * t * t * t - t * t + 0.5 * t - 3; };
  const auto dp = [](double t) { return 6 * t * t - 2 * t + 0.5; };
  const double t0 = 1.0, t1 = 3.0, h = t1 - t0;
  for (double s = 0.0; s <= 1.0; s += 0.125) {
    const double t = t0 + s * h;
    EXPECT_NEAR(hermite(hermiteWeights(s), p(t0), dp(t0) * h, p(t1), dp(t1) * h), p(t), 1e-12) << s;
    EXPECT_NEAR(hermite(hermiteSlopeWeights(s), p(t0), dp(t0) * h, p(t1), dp(t1) * h) / h, dp(t), 1e-12) << s;
  }
  // A circle's arc of a tenth of a turn: within the cubic's error, (h^4 / 384) max|x''''|.
  const double step = 2 * std::numbers::pi / 10;
  double worst = 0.0;
  for (double s = 0.0; s <= 1.0; s += 1.0 / 64) {
    worst = std::max(worst, std::fabs(hermite(hermiteWeights(s), 1.0, 0.0, std::cos(step), -std::sin(step) * step) -
                                      std::cos(s * step)));
  }
  EXPECT_LT(worst, std::pow(step, 4) / 384);
  EXPECT_GT(worst, 0.0);
}

// A series of n terms from f's values at the nodes of [t0, t1].
template <int n>
std::vector<double> fitOf(double (*f)(double), double t0, double t1) {
  std::vector<double> c(n);
  chebyshevCoefficients<n>([&](int k) { return f(chebyshevTime(t0, t1, kChebyshevTables<n>.points[k])); }, c.data());
  return c;
}

TEST(Chebyshev, InterpolatesAtTheNodesAndConvergesForSmoothFunctions) {
  // A polynomial of degree below n is reproduced; T_3 gives the coefficient 1 alone.
  const std::vector<double> t3 = fitOf<6>([](double x) { return 4 * x * x * x - 3 * x; }, -1.0, 1.0);
  for (int j = 0; j < 6; ++j) EXPECT_NEAR(t3[static_cast<std::size_t>(j)], j == 3 ? 1.0 : 0.0, 1e-15) << j;
  // exp on [0, 2]: 14 terms within 1e-14 everywhere (the next term is 2e-17).
  const std::vector<double> e = fitOf<14>([](double t) { return std::exp(t); }, 0.0, 2.0);
  for (double t = 0.0; t <= 2.0; t += 0.01) {
    EXPECT_NEAR(clenshawSum(e.data(), 14, chebyshevArgument(0.0, 2.0, t)), std::exp(t), 1e-14 * std::exp(t)) << t;
  }
  // Clenshaw's sum against the cosines: T_j(cos u) = cos(j u).
  const double c[5] = {0.5, -1.0, 0.25, 2.0, -0.75};
  for (double u = 0.0; u <= std::numbers::pi; u += 0.1) {
    double direct = 0.0;
    for (int j = 0; j < 5; ++j) direct += c[j] * std::cos(j * u);
    EXPECT_NEAR(clenshawSum(c, 5, std::cos(u)), direct, 1e-14) << u;
  }
}

// The fit to values and slopes: a polynomial of degree 2n - 1 given at n
// points comes back whole, and a smooth function over a long interval (the
// Earth's fit: 15 points over 32 days) within its rounding, the slopes per
// unit of t; the series of the derivative follows the function's own.
TEST(Chebyshev, FitsValuesAndSlopesAndDifferentiatesTheSeries) {
  // p(t) = t^7 / 1e4 - 2 t^3 + t - 5 on t in [10, 14], x = (t - 12) / 2.
  const auto p = [](double t) { return std::pow(t, 7) / 1e4 - 2 * t * t * t + t - 5; };
  const auto dp = [](double t) { return 7 * std::pow(t, 6) / 1e4 - 6 * t * t + 1; };
  double c[8][2];
  const auto tOf = [](int k) { return 12.0 + 2.0 * chebyshevPoint(k, 4); };
  // Two functions at once: p, and -p.
  chebyshevHermiteCoefficients<4, 2>([&](int k, int i) { return (i == 0 ? 1 : -1) * p(tOf(k)); },
                                     [&](int k, int i) { return (i == 0 ? 1 : -1) * dp(tOf(k)); }, 2.0, c);
  double slope[8];
  chebyshevDerivative([&](int j) { return c[j][0]; }, 8, 2.0, [&](int j) -> double& { return slope[j]; });
  for (double t = 10.0; t <= 14.0; t += 0.125) {
    double sums[2];
    clenshawSums<2>([&](int j, int i) { return c[j][i]; }, 8, (t - 12.0) / 2.0, sums);
    EXPECT_NEAR(sums[0], p(t), 1e-9 * std::fabs(p(t))) << t;
    EXPECT_EQ(sums[1], -sums[0]) << t;
    EXPECT_NEAR(clenshawSum(slope, 8, (t - 12.0) / 2.0), dp(t), 1e-9 * std::fabs(dp(t))) << t;
  }
  // exp(t / 10) over 32 days from 15 points, relative errors: the values
  // within a few roundings, the slopes within a few hundred.
  double e[30][1];
  const auto dayOf = [](int k) { return 16.0 * (1.0 + chebyshevPoint(k, 15)); };
  chebyshevHermiteCoefficients<15, 1>([&](int k, int) { return std::exp(dayOf(k) / 10); },
                                      [&](int k, int) { return std::exp(dayOf(k) / 10) / 10; }, 16.0, e);
  double terms[30], de[30];
  for (int j = 0; j < 30; ++j) terms[j] = e[j][0];
  chebyshevDerivative([&](int j) { return terms[j]; }, 30, 16.0, [&](int j) -> double& { return de[j]; });
  double worstValue = 0.0, worstSlope = 0.0;
  for (double t = 0.0; t <= 32.0; t += 0.25) {
    const double x = t / 16.0 - 1.0;
    worstValue = std::max(worstValue, std::fabs(clenshawSum(terms, 30, x) / std::exp(t / 10) - 1));
    worstSlope = std::max(worstSlope, std::fabs(clenshawSum(de, 30, x) / (std::exp(t / 10) / 10) - 1));
  }
  EXPECT_LT(worstValue, 5e-15);   // 2.1e-15 measured
  EXPECT_LT(worstSlope, 2e-13);   // 6.5e-14: the derivative's series adds up 2 j c_j
  // T_3' = 12 x^2 - 3 = 6 T_2 + 3 T_0.
  const double t3[4] = {0.0, 0.0, 0.0, 1.0};
  double d3[4];
  chebyshevDerivative([&](int j) { return t3[j]; }, 4, 1.0, [&](int j) -> double& { return d3[j]; });
  EXPECT_EQ(d3[0], 3.0);
  EXPECT_EQ(d3[1], 0.0);
  EXPECT_EQ(d3[2], 6.0);
  EXPECT_EQ(d3[3], 0.0);
}

// A function 8 terms cannot follow over [0, 10] (a peak of width 0.1 at 3):
// the interval is bisected until each piece's error at its check points is
// within the tolerance, and then the pieces follow it everywhere; a looser
// tolerance keeps fewer pieces, the greatest depth bounds them.
TEST(Chebyshev, BisectsUntilEachPieceIsWithinTheTolerance) {
  constexpr int n = 8;
  const auto f = [](double t) { return 1.0 / (1.0 + 100.0 * (t - 3.0) * (t - 3.0)); };
  struct Piece {
    double t0, t1;
    double c[n];
    double at(double t) const { return clenshawSum(c, n, chebyshevArgument(t0, t1, t)); }
  };
  const auto fit = [&](double t0, double t1) {
    Piece piece{t0, t1, {}};
    chebyshevCoefficients<n>([&](int k) { return f(chebyshevTime(t0, t1, kChebyshevTables<n>.points[k])); }, piece.c);
    return piece;
  };
  const auto error = [&](const Piece& piece, double t0, double t1) {
    double worst = 0.0;
    for (int k = 1; k < 16; ++k) worst = std::max(worst, std::fabs(piece.at(t0 + k * (t1 - t0) / 16) - f(t0 + k * (t1 - t0) / 16)));
    return worst;
  };
  std::size_t before = 0;
  for (const double tolerance : {1e-3, 1e-6, 1e-9}) {
    SCOPED_TRACE(tolerance);
    std::vector<Piece> pieces;
    bisectedFits(0.0, 10.0, fit, error, tolerance, 20, [&](const Piece& p) { pieces.push_back(p); });
    ASSERT_GT(pieces.size(), 1u);
    EXPECT_GT(pieces.size(), before);
    before = pieces.size();
    EXPECT_EQ(pieces.front().t0, 0.0);
    EXPECT_EQ(pieces.back().t1, 10.0);
    double worst = 0.0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (i > 0) {
        EXPECT_EQ(pieces[i].t0, pieces[i - 1].t1);
      }
      for (double t = pieces[i].t0; t <= pieces[i].t1; t += (pieces[i].t1 - pieces[i].t0) / 97) {
        worst = std::max(worst, std::fabs(pieces[i].at(t) - f(t)));
      }
    }
    EXPECT_LT(worst, 2 * tolerance);
  }
  // Two levels at most: four pieces whatever their error.
  std::vector<Piece> shallow;
  bisectedFits(0.0, 10.0, fit, error, 1e-12, 2, [&](const Piece& p) { shallow.push_back(p); });
  EXPECT_EQ(shallow.size(), 4u);
}

}  // namespace
}  // namespace cometpos::numerics

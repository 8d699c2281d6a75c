// The least value of a function of one variable on a bracket by
// golden-section search.
#pragma once

namespace cometpos::numerics {

// 1 / phi = (sqrt 5 - 1) / 2, the golden section.
inline constexpr double kInverseGolden = 0.6180339887498949;

// Where a search ended: its last bracket [a, b] and the better of the two
// points inside it with f's value there.
struct GoldenSearch {
  double a = 0.0;
  double b = 0.0;
  double at = 0.0;
  double value = 0.0;
};

// The least point of f on [a, b] (f unimodal there) by golden-section
// search (Kiefer 1953; Press et al., Numerical Recipes, 3rd ed., 10.2): the
// bracket shrinks by 1/phi an evaluation while longer(a, b) holds. Equal
// values of the two inner points keep the left one's side (tiesLeft), or
// the right one's. f: double -> double, any units.
template <class F, class Longer>
GoldenSearch goldenSectionMinimum(F&& f, double a, double b, Longer&& longer, bool tiesLeft = true) {
  double c = b - kInverseGolden * (b - a), d = a + kInverseGolden * (b - a);
  double fc = f(c), fd = f(d);
  const auto leftBetter = [tiesLeft](double left, double right) { return tiesLeft ? left <= right : left < right; };
  while (longer(a, b)) {
    if (leftBetter(fc, fd)) {
      b = d;
      d = c;
      fd = fc;
      c = b - kInverseGolden * (b - a);
      fc = f(c);
    } else {
      a = c;
      c = d;
      fc = fd;
      d = a + kInverseGolden * (b - a);
      fd = f(d);
    }
  }
  return leftBetter(fc, fd) ? GoldenSearch{a, b, c, fc} : GoldenSearch{a, b, d, fd};
}

// The same, the bracket shrunk to `tolerance` (in f's argument) or less.
template <class F>
GoldenSearch goldenSectionMinimum(F&& f, double a, double b, double tolerance, bool tiesLeft = true) {
  return goldenSectionMinimum(
      f, a, b, [tolerance](double from, double to) { return to - from > tolerance; }, tiesLeft);
}

}  // namespace cometpos::numerics

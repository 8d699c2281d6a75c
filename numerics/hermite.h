// Cubic Hermite interpolation on one interval from the values and slopes at
// its ends.
#pragma once

namespace cometpos::numerics {

// The weights of p0, m0, p1, m1 at s in [0, 1]: the cubic Hermite basis
// h00 = 2s^3 - 3s^2 + 1, h10 = s^3 - 2s^2 + s, h01 = -2s^3 + 3s^2,
// h11 = s^3 - s^2 (de Boor, A Practical Guide to Splines, 1978, IV), and
// their derivatives in s for the slope. m0, m1 are the slopes per unit of s
// (the derivative per unit of time times the interval's length).
struct HermiteWeights {
  double w00, w10, w01, w11;
};

inline HermiteWeights hermiteWeights(double s) {
  const double s2 = s * s, s3 = s2 * s;
  return {2 * s3 - 3 * s2 + 1, s3 - 2 * s2 + s, -2 * s3 + 3 * s2, s3 - s2};
}

inline HermiteWeights hermiteSlopeWeights(double s) {
  const double s2 = s * s;
  return {6 * s2 - 6 * s, 3 * s2 - 4 * s + 1, -6 * s2 + 6 * s, 3 * s2 - 2 * s};
}

// The cubic through p0 (slope m0) at s = 0 and p1 (slope m1) at s = 1, at
// the s of the weights: its value with hermiteWeights, its slope per unit
// of s with hermiteSlopeWeights. Exact for cubics.
inline double hermite(const HermiteWeights& w, double p0, double m0, double p1, double m1) {
  return w.w00 * p0 + w.w10 * m0 + w.w01 * p1 + w.w11 * m1;
}

}  // namespace cometpos::numerics

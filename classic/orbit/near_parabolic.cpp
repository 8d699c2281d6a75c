#include "classic/orbit/near_parabolic.h"

#include <cstdlib>

#include "core/facilities.h"

namespace cometpos {

namespace {

// A(0)..A(7), then B(0)..B(7).
constexpr const char* kCoefficientText =
    "1 0 -0.017142857 -0.003809524 -0.001104267 -0.000367358 -0.000131675 -0.000049577 "
    "1 -0.8 0.04571429 0.01523810 0.00562820 0.00218783 0.00087905 0.00036155";

// x^i by the power facility. The first three powers are exact without it:
// x^0 = 1, x^1 = x, and x*x of a float is exact in double, so rounding it
// once gives the power facility's own result.
float wholePower(float x, int i) {
  switch (i) {
    case 0: return 1.0f;
    case 1: return x;
    case 2: return static_cast<float>(static_cast<double>(x) * static_cast<double>(x));
    default: return power(x, static_cast<float>(i));
  }
}

// sum over i = 0..7 of coefficient(i) * x^i, each product added to the running sum.
float series(const std::array<float, 8>& coefficients, float x) {
  float sum = 0.0f;
  for (int i = 0; i < 8; ++i) sum = coefficients[static_cast<std::size_t>(i)] * wholePower(x, i) + sum;
  return sum;
}

}  // namespace

NearParabolicTables loadNearParabolicTables() {
  NearParabolicTables tables;
  const char* cursor = kCoefficientText;
  const auto next = [&cursor] {
    char* end = nullptr;
    const float value = std::strtof(cursor, &end);
    cursor = end;
    return value;
  };
  for (float& value : tables.A) value = next();
  for (float& value : tables.B) value = next();
  return tables;
}

std::optional<OrbitPoint> solveNearParabolic(float e, float q, float t,
                                             const NearParabolicTables& tables) {
  const float nineEPlusOne = (e * 9.0f) + 1.0f;
  const float c1 = squareRoot(nineEPlusOne / 10.0f);
  const float c2 = ((1.0f - e) / nineEPlusOne) * 5.0f;
  const float c3 = squareRoot(((e * 5.0f) + 5.0f) / nineEPlusOne);
  const float scaledTime =
      ((quotient(c1, squareRoot(((q * 2.0f) * q) * q)) * kGauss) * t) * 3.0f;

  float seriesA = 1.0f;
  float x = 0.0f;
  float s = 0.0f;
  for (int pass = 0; pass < kNearParabolicPassLimit; ++pass) {
    // Root of s^3 + 3s = W in closed trigonometric form.
    const float w = seriesA * scaledTime;
    const float beta = arcTangent(quotient(2.0f, w));
    const float halfBeta = beta * 0.5f;
    float u = sine(halfBeta) / cosine(halfBeta);
    const float sigma = signOf(u);
    u = absOf(u);
    const float tau = power(u, 0.33333334f) * sigma;
    const float gamma = arcTangent(tau);
    const float twoGamma = gamma * 2.0f;
    s = quotient(cosine(twoGamma) * 2.0f, sine(twoGamma));
    x = (c2 * s) * s;

    const float previous = seriesA;
    if (absOf(x) > 0.3f) return std::nullopt;
    seriesA = series(tables.A, x);
    if (!(absOf(seriesA - previous) > 1e-8f)) break;
  }

  const float g = squareRoot(1.0f / series(tables.B, x));
  const float h = (c3 * g) * s;  // tan(v / 2)
  const float u = 1.0f / (((x * g) * g) + 1.0f);
  OrbitPoint point;
  point.trueAnomaly = arcTangent(h) * 2.0f;
  point.radius = (((h * h) + 1.0f) * q) * u;
  return point;
}

}  // namespace cometpos

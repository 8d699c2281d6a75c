// The arithmetic facilities every computation of cometpos relies on.
//
// Every stored quantity is an IEEE binary32 float and every operation is
// rounded to float before the next one uses it. The mathematical functions
// take the float argument widened to double, call the double library
// function and round the result once to float. For the square root that is
// the correctly rounded float on every platform (the double root of a float
// rounds correctly). For sine, cosine, arctangent, power and the others it
// is the correctly rounded float wherever the double library is correctly
// rounded, or its result is not within its own error of a point halfway
// between two floats: so it is with glibc here, where the golden positions
// and every test's exact figures hold. The float overloads (sinf, powf,
// ...) promise less.
#pragma once

#include <cfloat>
#include <cmath>
#include <limits>

static_assert(FLT_EVAL_METHOD == 0, "float expressions must be evaluated in float");
static_assert(std::numeric_limits<float>::is_iec559, "float must be IEEE binary32");
static_assert(std::numeric_limits<double>::digits >= 53, "double must carry 53 bits");

namespace cometpos {

// A test-only build counts the calls of the mathematical functions.
#ifdef COMETPOS_COUNT_MATH_CALLS
inline unsigned long mathCallCount = 0;
#define COMETPOS_COUNT_CALL() (++::cometpos::mathCallCount)
#else
#define COMETPOS_COUNT_CALL() ((void)0)
#endif

// pi as the single nearest float (3.1415927); 2*pi is always formed as kPi * 2.
inline constexpr float kPi = 3.1415927f;

// Gaussian gravitational constant k, radians per day.
inline constexpr float kGauss = 0.0172021f;

// Sine of x (radians), rounded once from double.
inline float sine(float x) {
  COMETPOS_COUNT_CALL();
  return static_cast<float>(std::sin(static_cast<double>(x)));
}

// Cosine of x (radians), rounded once from double.
inline float cosine(float x) {
  COMETPOS_COUNT_CALL();
  return static_cast<float>(std::cos(static_cast<double>(x)));
}

// Principal arctangent of x, radians in [-pi/2, pi/2], rounded once from double.
inline float arcTangent(float x) {
  COMETPOS_COUNT_CALL();
  return static_cast<float>(std::atan(static_cast<double>(x)));
}

// Square root of x, rounded once from double (exact: the double root of a float rounds correctly).
inline float squareRoot(float x) {
  COMETPOS_COUNT_CALL();
  return static_cast<float>(std::sqrt(static_cast<double>(x)));
}

// Hyperbolic sine, cosine and tangent of x, rounded once from double.
inline float hyperbolicSine(float x) {
  COMETPOS_COUNT_CALL();
  return static_cast<float>(std::sinh(static_cast<double>(x)));
}

inline float hyperbolicCosine(float x) {
  COMETPOS_COUNT_CALL();
  return static_cast<float>(std::cosh(static_cast<double>(x)));
}

inline float hyperbolicTangent(float x) {
  COMETPOS_COUNT_CALL();
  return static_cast<float>(std::tanh(static_cast<double>(x)));
}

// The angle of the point (x, y), radians in [-pi, pi], rounded once from double.
inline float arcTangent2(float y, float x) {
  COMETPOS_COUNT_CALL();
  return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}

// Common (base-10) logarithm of x, rounded once from double.
inline float commonLogarithm(float x) {
  COMETPOS_COUNT_CALL();
  return static_cast<float>(std::log10(static_cast<double>(x)));
}

// Inverse hyperbolic sine of x, rounded once from double.
inline float inverseHyperbolicSine(float x) {
  COMETPOS_COUNT_CALL();
  return static_cast<float>(std::asinh(static_cast<double>(x)));
}

// x raised to y, rounded once from double; a negative x with a whole y is allowed, 0^0 = 1.
inline float power(float x, float y) {
  COMETPOS_COUNT_CALL();
  return static_cast<float>(std::pow(static_cast<double>(x), static_cast<double>(y)));
}

// INT: the greatest whole number not greater than x.
inline float floorOf(float x) { return std::floor(x); }

// SGN: -1, 0 or +1; a NaN counts as 0.
inline float signOf(float x) { return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f); }

// ABS: the magnitude of x.
inline float absOf(float x) { return std::fabs(x); }

// dividend / divisor; a zero divisor (of either sign) gives an infinitely
// large value with the dividend's sign, a zero dividend counting as positive.
// The division by zero itself is never performed.
inline float quotient(float dividend, float divisor) {
  if (divisor == 0.0f) {
    if (std::isnan(dividend)) return dividend;
    return dividend < 0.0f ? -std::numeric_limits<float>::infinity()
                           : std::numeric_limits<float>::infinity();
  }
  return dividend / divisor;
}

}  // namespace cometpos

#include "classic/orbit/hyperbolic.h"

#include <cmath>
#include <limits>

#include "core/facilities.h"

namespace cometpos {

namespace {

// The eccentric anomaly F >= 0 with e sinh F - F = m, for m >= 0 and e > 1.
// The root lies between asinh(m / e) and asinh(m / (e - 1)), since
// (e - 1) sinh F <= e sinh F - F <= e sinh F.
float eccentricAnomaly(float e, float m) {
  float low = inverseHyperbolicSine(m / e);
  float high = inverseHyperbolicSine(m / (e - 1.0f));
  // From the upper end, where the function is convex, Newton's steps fall
  // monotonically towards the root.
  float anomaly = high;
  for (int pass = 0; pass < kHyperbolicPassLimit && low < high; ++pass) {
    const float residual = ((e * hyperbolicSine(anomaly)) - anomaly) - m;
    if (residual > 0.0f) {
      high = anomaly;
    } else if (residual < 0.0f) {
      low = anomaly;
    } else {
      break;
    }
    const float slope = (e * hyperbolicCosine(anomaly)) - 1.0f;  // >= e - 1 > 0
    float next = anomaly - (residual / slope);
    if (!(next > low && next < high)) next = (low + high) * 0.5f;
    if (next == anomaly) break;
    anomaly = next;
  }
  return anomaly;
}

}  // namespace

OrbitPoint solveHyperbolic(float e, float q, float t) {
  const float semiMajorAxis = q / (1.0f - e);  // negative
  const float meanAnomaly = (power(-semiMajorAxis, -1.5f) * kGauss) * t;
  const float magnitude = absOf(meanAnomaly);
  if (!std::isfinite(magnitude) || !(e > 1.0f)) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return {nan, nan};
  }
  const float anomaly = eccentricAnomaly(e, magnitude) * signOf(meanAnomaly);

  const float factor = squareRoot((e + 1.0f) / (e - 1.0f));
  OrbitPoint point;
  point.trueAnomaly = arcTangent(hyperbolicTangent(anomaly * 0.5f) * factor) * 2.0f;
  point.radius = (1.0f - (hyperbolicCosine(anomaly) * e)) * semiMajorAxis;
  return point;
}

}  // namespace cometpos

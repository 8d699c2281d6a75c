/*
 * Bisects Kepler's equation on the half orbit [0, pi], after reducing and folding the mean
 * anomaly, then restores the side and converts to true anomaly and radius.
 */
#include "classic/orbit/elliptic.h"

#include "core/facilities.h"

namespace cometpos {

OrbitPoint solveElliptic(float e, float q, float t) {
  const float semiMajorAxis = q / (1.0f - e);
  float meanAnomaly = (power(semiMajorAxis, -1.5f) * kGauss) * t;

  // Reduce the mean anomaly to [0, 2pi): drop whole revolutions, keep the sign.
  float half = signOf(meanAnomaly);
  // For M = -7 this is 1.114 revolutions, leaving -0.717, then 5.566 once wrapped; the fold gives
  // 0.717 with half = -1.
  const float revolutions = (absOf(meanAnomaly) * 0.5f) / kPi;
  meanAnomaly = (((revolutions - floorOf(revolutions)) * 2.0f) * kPi) * half;
  if (meanAnomaly < 0.0f) meanAnomaly = (kPi * 2.0f) + meanAnomaly;

  // Fold into [0, pi]; half records the side of the orbit (-1 before perihelion).
  if (meanAnomaly > kPi) {
    half = -1.0f;
    meanAnomaly = (kPi * 2.0f) - meanAnomaly;
  } else {
    half = 1.0f;
  }

  float eccentricAnomaly = kPi * 0.5f;
  float step = kPi * 0.25f;
  for (int pass = 0; pass < kBisectionPasses; ++pass) {
    // With e < 1 the trial rises steadily with E, so the sign of the error gives the direction.
    const float trial = eccentricAnomaly - (sine(eccentricAnomaly) * e);
    eccentricAnomaly = (signOf(meanAnomaly - trial) * step) + eccentricAnomaly;
    step = step * 0.5f;
  }

  const float factor = squareRoot((e + 1.0f) / (1.0f - e));
  // The radius is unaffected by this sign, as cosine is even.
  eccentricAnomaly = eccentricAnomaly * half;
  const float halfAnomaly = eccentricAnomaly * 0.5f;

  OrbitPoint point;
  point.trueAnomaly = arcTangent((sine(halfAnomaly) / cosine(halfAnomaly)) * factor) * 2.0f;
  point.radius = (1.0f - (cosine(eccentricAnomaly) * e)) * semiMajorAxis;
  return point;
}

}  // namespace cometpos

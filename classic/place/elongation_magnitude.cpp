/*
 * Derives two figures from a comet's vectors and distances: its angle from the Sun and its total
 * brightness.
 */
#include "classic/place/elongation_magnitude.h"

#include "core/facilities.h"

namespace cometpos {

float elongation(const Vector3& sun, const Vector3& comet) {
  // The comet from the Earth, formed as the place is.
  const Vector3 g{sun.x + comet.x, sun.y + comet.y, sun.z + comet.z};
  const float dot = ((sun.x * g.x) + (sun.y * g.y)) + (sun.z * g.z);
  const float cx = (sun.y * g.z) - (sun.z * g.y);
  const float cy = (sun.z * g.x) - (sun.x * g.z);
  const float cz = (sun.x * g.y) - (sun.y * g.x);
  const float cross = squareRoot(((cx * cx) + (cy * cy)) + (cz * cz));
  // The factor |sun| |g| is in both products and cancels, so neither vector is normalised. cross
  // is not negative, which keeps the angle within 0..180.
  return arcTangent2(cross, dot) / (kPi / 180.0f);
}

float classicTotalMagnitude(float absoluteMagnitude, float slope, float earthDistance, float sunDistance) {
  return (absoluteMagnitude + (5.0f * commonLogarithm(earthDistance))) +
         ((2.5f * slope) * commonLogarithm(sunDistance));
}

}  // namespace cometpos

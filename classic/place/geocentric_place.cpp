/*
 * Adds the Sun's and the comet's vectors, turns the sum to the frame of 2000.0 and reads the
 * spherical coordinates from it. The rotation comes before any angle is taken, while the distance
 * from the Sun passes through untouched.
 */
#include "classic/place/geocentric_place.h"

#include "core/facilities.h"

namespace cometpos {

Vector3 rotateToFrame2000(const Vector3& g) {
  return {((0.9999257f * g.x) + (-0.0111789f * g.y)) + (-0.004859f * g.z),
          ((0.0111789f * g.x) + (0.9999375f * g.y)) + (-0.0000272f * g.z),
          ((0.004859f * g.x) + (-0.0000272f * g.y)) + (0.9999882f * g.z)};
}

SkyPosition geocentricPlace(const Vector3& sun, const Vector3& comet, float radius) {
  const Vector3 geocentric1950{sun.x + comet.x, sun.y + comet.y, sun.z + comet.z};
  const Vector3 v = rotateToFrame2000(geocentric1950);

  const float equatorialSquare = (v.x * v.x) + (v.y * v.y);
  SkyPosition position;
  position.earthDistance = squareRoot(equatorialSquare + (v.z * v.z));

  const float radiansPerDegree = kPi / 180.0f;
  float hours = arcTangent(quotient(v.y, v.x)) / (radiansPerDegree * 15.0f);
  // The arc tangent of a quotient covers only -6..+6 hours. For x = y = -1 it gives 3, and 12 more
  // makes 15; for x = 1, y = -1 it gives -3, which becomes 21.
  if (v.x < 0.0f) hours = hours + 12.0f;
  if (hours < 0.0f) hours = hours + 24.0f;
  position.rightAscension = hours;

  const float h = squareRoot(equatorialSquare);
  position.declination = arcTangent(quotient(v.z, h)) / radiansPerDegree;
  position.sunDistance = radius;
  return position;
}

}  // namespace cometpos

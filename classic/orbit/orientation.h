#pragma once

#include "classic/orbit/orbit_types.h"

namespace cometpos {

// The orbit's orientation in the equatorial frame of 1950.0 from the angular
// elements in degrees (omega, Omega, i of the ecliptic and equinox of 1950.0).
// Also gives the obliquity of the ecliptic of 1950.0 in radians. The Gaussian
// vectors P and Q: the classical rotation of the orbit plane by omega, i
// and Omega, then of the ecliptic by the obliquity.
OrientationVectors orientationVectors(const CometElements& elements, float& obliquity);

// The comet's heliocentric vector, AU, equatorial frame of 1950.0, from the
// orbit's orientation and a point of the orbit (true anomaly rad, radius AU).
Vector3 heliocentricVector(const OrientationVectors& axesEquatorial1950, const OrbitPoint& point);

}  // namespace cometpos

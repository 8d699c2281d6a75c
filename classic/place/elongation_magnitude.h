// Figures of a place beside its coordinates, in the classic single-precision
// arithmetic: the elongation and the total magnitude.
#pragma once

#include "core/vector3.h"

namespace cometpos {

// The elongation in degrees, 0..180: the angle at the Earth between the Sun
// (its geocentric vector, AU) and the comet (its heliocentric vector, AU),
// both in one frame. The comet's geocentric vector is formed as the place
// forms it. Within 0.02 degrees of the rigorous figure (README, Accuracy).
float elongation(const Vector3& sunFromEarth, const Vector3& cometFromSun);

// The total magnitude m1 = H + 5 log10(delta) + 2.5 n log10(r) of the
// Minor Planet Center's comet magnitudes: absolute magnitude H, slope n,
// distances from the Earth (delta) and the Sun (r) in AU. Not finite for a
// distance of zero.
float classicTotalMagnitude(float absoluteMagnitude, float slope, float earthDistance, float sunDistance);

}  // namespace cometpos

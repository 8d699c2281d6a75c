#pragma once

#include "core/vector3.h"
#include "sun/sun_arguments.h"

namespace cometpos {

// The Sun's geocentric position, AU, rectangular equatorial coordinates of
// the mean equator and equinox of 1950.0, from a fixed trigonometric series
// in the mean arguments (16 terms for x, 16 for y, 7 for z).
Vector3 sunVector(const SunArguments& arguments);

}  // namespace cometpos

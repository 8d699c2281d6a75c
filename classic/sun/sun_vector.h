#pragma once

#include "classic/sun/sun_arguments.h"
#include "core/vector3.h"

namespace cometpos {

// The Sun's geocentric position, AU, rectangular equatorial coordinates of
// the mean equator and equinox of 1950.0, from a fixed trigonometric series
// in the mean arguments (16 terms for x, 16 for y, 7 for z): an abridged
// analytical theory of the Sun with the perturbations by Venus, Mars,
// Jupiter and the Moon.
//
// Given:    arguments  mean arguments of the date (sunArguments)
// Returned: the Sun's vector from the Earth's centre, AU, mean equator and
//           equinox of 1950.0, single precision.
// Accuracy: within 3.7e-4 AU of eraEpv00 (turned to 1950.0) over 1900-2100,
//           2.4e-3 AU over 1000-1500 and 2500-3000 (tests/accuracy_test.cpp).
Vector3 sunVector(const SunArguments& arguments);

}  // namespace cometpos

#pragma once

#include "core/vector3.h"

namespace cometpos {

// The comet's place in the sky, mean equator and equinox of 2000.0, no light
// time, aberration or nutation.
struct SkyPosition {
  float rightAscension = 0.0f;  // hours, 0..24
  float declination = 0.0f;     // degrees, -90..+90, north positive
  float earthDistance = 0.0f;   // AU, Earth to comet
  float sunDistance = 0.0f;     // AU, Sun to comet
};

// Fixed rotation of a vector from the mean equator and equinox of B1950.0 to
// those of J2000.0 (IAU 1976 precession, seven decimals); within 0.03" of
// eraPmat76's matrix.
Vector3 rotateToFrame2000(const Vector3& frame1950);

// Sky position from the Sun's geocentric vector and the comet's heliocentric
// vector (both AU, equatorial frame of 1950.0) and the comet's distance from
// the Sun (AU), which is passed through as sunDistance: the geocentric
// vector Sun + comet turned to J2000.0, its RA, Dec and length. The place is
// geometric (no light time); with the series' Sun, within 0.00035 AU of the
// rigorous place across the line of sight over 1900-2100.
SkyPosition geocentricPlace(const Vector3& sunFromEarthEquatorial1950,
                            const Vector3& cometFromSunEquatorial1950, float radius);

}  // namespace cometpos

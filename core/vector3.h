#pragma once

namespace cometpos {

// Rectangular equatorial coordinates in AU: x towards the equinox, z towards
// the north celestial pole. The frame is stated wherever a vector is made
// (mean equator and equinox of 1950.0 unless turned to 2000.0).
struct Vector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

}  // namespace cometpos

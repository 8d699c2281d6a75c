// A place rounded to the resolution the report prints: right ascension to
// a tenth of a minute of time, declination to an arc-minute.
#pragma once

#include <string_view>

namespace cometpos {

// Right ascension rounded to the nearest tenth of a minute of time.
struct RightAscensionParts {
  float hours = 0.0f;    // whole hours, 0..24
  float minutes = 0.0f;  // a whole number of tenths, 0..59.9
};

// Declination rounded to the nearest arc-minute.
struct DeclinationParts {
  std::string_view signText = "+";  // "-" for a southern declination
  float degrees = 0.0f;             // whole degrees of the magnitude, 0..90
  float arcMinutes = 0.0f;          // whole arc-minutes of the magnitude, 0..59
};

// Hours and minutes of a right ascension in hours; the rounding may carry into the hours.
RightAscensionParts formatRightAscension(float rightAscension);

// Sign, degrees and arc-minutes of a declination in degrees; the rounding may
// carry into the degrees.
DeclinationParts formatDeclination(float declination);

}  // namespace cometpos

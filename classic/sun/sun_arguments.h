#pragma once

#include "calendar/julian_date.h"

namespace cometpos {

// Time and mean angles of the Sun, the Moon and three planets for one date.
// The angles are in radians and are not reduced to one revolution; the two
// mean longitudes are referred to the mean equinox of 1950.0.
struct SunArguments {
  float centuries = 0.0f;          // T, Julian centuries since JD 2415020.0
  float sunMeanAnomaly = 0.0f;     // Ms
  float sunMeanLongitude = 0.0f;   // Ls
  float moonMeanLongitude = 0.0f;  // Lm
  float venusMeanAnomaly = 0.0f;   // Mv
  float marsMeanAnomaly = 0.0f;    // Mm
  float jupiterMeanAnomaly = 0.0f; // Mj
};

// Fraction of a revolution left after n*T whole and partial revolutions, in
// degrees [0, 360): n revolutions per century, T in centuries.
float revolutionAngle(float revolutionsPerCentury, float centuries);

// Mean arguments for a date (taken as given, no time-scale correction): the
// Julian centuries from JD 2415020.0 (1900 January 0.5) and the mean angles
// as linear functions of them, each formed by revolutionAngle so that the
// whole revolutions never enter a float.
SunArguments sunArguments(JulianDate date);

}  // namespace cometpos

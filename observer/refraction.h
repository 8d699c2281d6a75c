// Atmospheric refraction and airmass near the ground, for a standard air of
// 10 °C and 1010 hPa.
#pragma once

#include <optional>

namespace cometpos {

// Refraction in radians (apparent minus geometric altitude) for a body at the
// geometric (unrefracted) altitude, radians: Saemundsson's formula (Sky and
// Telescope 72, 70, 1986), R = 1.02' / tan(h + 10.3 / (h + 5.11)), h in
// degrees; the inverse of Bennett's (1982) formula within 0.1', 34.5' for a
// body on the apparent horizon. Used from -1° up, never negative (the formula
// gives -0.002' near the zenith: 0 there); 0 below -1°.
double refractionRad(double geometricAltitudeRad);

// The relative airmass at the apparent altitude (radians) by Kasten and Young
// (Applied Optics 28, 4735, 1989): X = 1 / (sin h + 0.50572 (h + 6.07995)^-1.6364),
// h in degrees; 1 at the zenith, 37.9 on the horizon. Empty below the horizon.
std::optional<double> airmass(double apparentAltitudeRad);

}  // namespace cometpos

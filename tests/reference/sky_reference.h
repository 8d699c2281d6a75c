// Test-only rigorous reference for the comet's place, in double precision:
// two-body motion about the Sun (universal variables), elements of the
// ecliptic and equinox of B1950.0 turned to the mean equator of B1950.0 and
// then to J2000.0 by ERFA's IAU 1976 precession, the Earth from ERFA's
// eraEpv00, and the light-time iteration of an astrometric place.
#pragma once

namespace reference {

// Comet elements: angles in degrees, ecliptic and mean equinox of B1950.0
// (or of J2000.0 with equinox2000); q in AU; perihelion time as a Julian
// date (TT).
struct Elements {
  double q, e, argOfPerihelion, ascendingNode, inclination, perihelionJd;
  bool equinox2000 = false;
};

struct SkyPlace {
  double rightAscension;  // radians, mean equator and equinox J2000.0
  double declination;     // radians
  double earthDistance;   // AU, geometric at the date
  double sunDistance;     // AU, heliocentric at the date
};

// Matrix from the mean equator and equinox of B1950.0 to those of J2000.0,
// IAU 1976 precession (the transpose of eraPmat76 at B1950.0).
void precessionB1950ToJ2000(double matrix[3][3]);

// The comet's heliocentric position at a Julian date (TT), AU, mean equator
// and equinox of J2000.0.
void cometHeliocentric(const Elements& elements, double jd, double position[3]);

// Astrometric place at a Julian date (TT): the comet where it was when the
// light now arriving left it. withLightTime false gives the geometric place.
SkyPlace astrometricPlace(const Elements& elements, double jd, bool withLightTime = true);

}  // namespace reference

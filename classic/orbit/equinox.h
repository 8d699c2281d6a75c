#pragma once

#include <array>

#include "classic/orbit/orbit_types.h"

namespace cometpos {

// The rotation from the ecliptic and mean equinox of J2000.0 to the ecliptic
// and mean equinox of 1950.0, row by row: the J2000.0 ecliptic (obliquity
// 84381.448") turned to the J2000.0 mean equator, the IAU 1976 precession back
// to the mean equator of B1950.0 (JD 2433282.42345905), then the 1950.0
// ecliptic (obliquity 23.4457889 degrees). A vector v of the J2000.0 ecliptic
// is M v in the 1950.0 ecliptic.
inline constexpr std::array<std::array<double, 3>, 3> kEclipticJ2000ToEcliptic1950 = {{
    {0.99992570795236291, 0.012189275932694676, 1.1322649790436977e-05},
    {-0.012189277138409636, 0.99992570157818739, 0.00011334113426053616},
    {-9.9402621754011294e-06, -0.00011347072883177711, 0.99999999351279245},
}};

// The elements with their angles turned from the ecliptic and equinox of
// J2000.0 to those of 1950.0: omega, Omega and i in degrees in, degrees out
// (omega and Omega in [0, 360), i in [0, 180]), computed in double through the
// orbit's unit vectors and rounded once each to float. q, e and the
// perihelion date are passed through. At i = 0 or 180 degrees, where the node
// is undefined, the node is taken as 0 and omega carries the whole longitude
// of perihelion, which places the orbit the same.
CometElements toEquinox1950(const CometElements& elementsJ2000);

}  // namespace cometpos

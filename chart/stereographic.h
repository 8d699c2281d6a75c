#pragma once
// The stereographic projection of the celestial sphere used by the finder
// chart, north up and east to the left once drawn (x = cx - s*X, y = cy - s*Y).
//
// With (ra0, dec0) the centre and dra = ra - ra0:
//   D = 1 + sin dec0 sin dec + cos dec0 cos dec cos dra
//   X = 2 cos dec sin dra / D
//   Y = 2 (cos dec0 sin dec - sin dec0 cos dec cos dra) / D
// X grows toward the east (increasing RA), Y toward the north; both in units
// of the sphere's radius. An angle theta from the centre maps to a radius
// 2 tan(theta/2). (Snyder 1987, Map Projections: A Working Manual, ch. 21.)
#include <optional>

namespace cometpos::chart {

struct StereographicCentre {
  double raRad;   // any frame; the same as the places projected
  double decRad;
};

struct PlanePoint {
  double x;  // X, toward the east
  double y;  // Y, toward the north
};

// The plane point of a place (radians); nothing for the centre's antipode
// and places within about 0.1 deg of it (D < 1e-6).
std::optional<PlanePoint> projectStereographic(const StereographicCentre& centre, double raRad, double decRad);

// The place (radians, RA in [0, 2 pi)) of a plane point: the inverse.
struct SphericalPlace {
  double raRad;
  double decRad;
};
SphericalPlace unprojectStereographic(const StereographicCentre& centre, PlanePoint point);

}  // namespace cometpos::chart

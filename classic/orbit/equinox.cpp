#include "classic/orbit/equinox.h"

#include <cmath>

namespace cometpos {

namespace {

using Vector = std::array<double, 3>;

constexpr double kDegree = 3.14159265358979323846 / 180.0;

Vector turned(const Vector& v) {
  const auto& m = kEclipticJ2000ToEcliptic1950;
  Vector r{};
  for (std::size_t i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}

// An angle in degrees brought into [0, 360).
double normalised(double degrees) {
  double d = std::fmod(degrees, 360.0);
  if (d < 0.0) d += 360.0;
  return d >= 360.0 ? 0.0 : d;
}

// Rounds an angle in degrees to float, keeping it below 360.
float toFloatAngle(double degrees) {
  const float f = static_cast<float>(normalised(degrees));
  return f >= 360.0f ? 0.0f : f;
}

}  // namespace

CometElements toEquinox1950(const CometElements& elementsJ2000) {
  const double w = static_cast<double>(elementsJ2000.argOfPerihelion) * kDegree;
  const double node = static_cast<double>(elementsJ2000.ascendingNode) * kDegree;
  const double incl = static_cast<double>(elementsJ2000.inclination) * kDegree;
  const double cw = std::cos(w), sw = std::sin(w), cn = std::cos(node), sn = std::sin(node);
  const double ci = std::cos(incl), si = std::sin(incl);

  // Towards perihelion (P) and a quarter turn ahead (Q), ecliptic of J2000.0,
  // then of 1950.0; the orbit's pole W = P x Q.
  const Vector p = turned({cw * cn - sw * sn * ci, cw * sn + sw * cn * ci, sw * si});
  const Vector q = turned({-sw * cn - cw * sn * ci, -sw * sn + cw * cn * ci, cw * si});
  const Vector pole{p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2],
                    p[0] * q[1] - p[1] * q[0]};

  const double sinIncl = std::hypot(pole[0], pole[1]);
  const double inclination = std::atan2(sinIncl, pole[2]);
  const double ascendingNode = sinIncl > 0.0 ? std::atan2(pole[0], -pole[1]) : 0.0;
  // omega from the node line N and the direction 90 degrees ahead of it in the
  // orbit's plane, pole x N.
  const Vector n{std::cos(ascendingNode), std::sin(ascendingNode), 0.0};
  const Vector ahead{pole[1] * n[2] - pole[2] * n[1], pole[2] * n[0] - pole[0] * n[2],
                     pole[0] * n[1] - pole[1] * n[0]};
  const double argOfPerihelion =
      std::atan2(p[0] * ahead[0] + p[1] * ahead[1] + p[2] * ahead[2], p[0] * n[0] + p[1] * n[1]);

  CometElements result = elementsJ2000;
  result.argOfPerihelion = toFloatAngle(argOfPerihelion / kDegree);
  result.ascendingNode = toFloatAngle(ascendingNode / kDegree);
  result.inclination = static_cast<float>(inclination / kDegree);
  result.equinox = Equinox::B1950;
  return result;
}

}  // namespace cometpos

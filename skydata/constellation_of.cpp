#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>

#include "skydata/sky_catalogue.h"

namespace cometpos::sky {

namespace {

struct PrecessionToB1875 {
  double matrix[3][3];
  PrecessionToB1875() {
    double date1 = 0, date2 = 0;
    eraEpb2jd(1875.0, &date1, &date2);
    eraPmat76(date1, date2, matrix);
  }
};

}  // namespace

std::string_view constellationName(std::string_view abbreviation) {
  const auto names = constellationNames();
  // The binary search needs the names sorted by abbreviation. It stops at the first entry not
  // below the one asked for, hence the equality test after it.
  const auto it = std::lower_bound(names.begin(), names.end(), abbreviation,
                                   [](const ConstellationName& n, std::string_view a) { return n.abbreviation < a; });
  return it != names.end() && it->abbreviation == abbreviation ? it->name : std::string_view{};
}

namespace {

// The place precessed to B1875.0: RA in hours [0, 24), Dec in degrees; false
// for a place constellationOf refuses.
PrecessionToB1875& precessionToB1875() {
  static PrecessionToB1875 precession;  // written once, then only read
  return precession;
}

bool placeB1875(double raJ2000Rad, double decJ2000Rad, double& raHours, double& decDeg) {
  if (!std::isfinite(raJ2000Rad) || !std::isfinite(decJ2000Rad) || std::fabs(decJ2000Rad) > ERFA_DPI / 2) {
    return false;
  }
  double j2000[3], b1875[3];
  eraS2c(raJ2000Rad, decJ2000Rad, j2000);
  eraRxp(precessionToB1875().matrix, j2000, b1875);
  double ra = 0, dec = 0;
  eraC2s(b1875, &ra, &dec);
  raHours = eraAnp(ra) * ERFA_DR2D / 15.0;
  if (raHours >= 24.0) raHours = 0.0;  // eraAnp can round up to 2 pi
  decDeg = dec * ERFA_DR2D;
  return true;
}

bool inZone(const BoundaryZone& zone, double raHours, double decDeg) {
  return decDeg >= zone.decLowB1875Deg && raHours >= zone.raLowB1875Hours && raHours < zone.raHighB1875Hours;
}

// The first zone of the search that holds the place (the table ends with the
// whole sky south of -90, so there is one).
std::size_t zoneOf(std::span<const BoundaryZone> zones, double raHours, double decDeg) {
  std::size_t k = 0;
  while (k + 1 < zones.size() && !inZone(zones[k], raHours, decDeg)) ++k;
  return k;
}

}  // namespace

std::string_view constellationOf(double raJ2000Rad, double decJ2000Rad) {
  double raHours = 0, decDeg = 0;
  if (!placeB1875(raJ2000Rad, decJ2000Rad, raHours, decDeg)) return {};
  const auto zones = constellationBoundaries();
  return zones[zoneOf(zones, raHours, decDeg)].abbreviation;
}

std::string_view constellationOf(ConstellationCache& cache, double raJ2000Rad, double decJ2000Rad) {
  double raHours = 0, decDeg = 0;
  if (!placeB1875(raJ2000Rad, decJ2000Rad, raHours, decDeg)) return {};
  if (cache.valid && raHours >= cache.raLowHours && raHours < cache.raHighHours && decDeg >= cache.decLowDeg &&
      decDeg < cache.decHighDeg) {
    return cache.abbreviation;
  }
  const auto zones = constellationBoundaries();
  const std::size_t k = zoneOf(zones, raHours, decDeg);
  // The zone's own box, cut so that every zone before it is left out: each
  // of those fails at the place by its Dec or by one side of its RA; the
  // box is cut along the side with the wider margin.
  ConstellationCache box{true, zones[k].raLowB1875Hours, zones[k].raHighB1875Hours, zones[k].decLowB1875Deg,
                         HUGE_VAL, zones[k].abbreviation};
  const double hourWidthDeg = 15.0 * std::cos(decDeg * ERFA_DD2R);
  for (std::size_t j = 0; j < k; ++j) {
    const BoundaryZone& z = zones[j];
    if (z.raLowB1875Hours >= box.raHighHours || z.raHighB1875Hours <= box.raLowHours ||
        box.decHighDeg <= z.decLowB1875Deg) {
      continue;  // already outside the box
    }
    const double decMargin = decDeg < z.decLowB1875Deg ? z.decLowB1875Deg - decDeg : -1.0;
    const double raMargin = raHours < z.raLowB1875Hours    ? (z.raLowB1875Hours - raHours) * hourWidthDeg
                            : raHours >= z.raHighB1875Hours ? (raHours - z.raHighB1875Hours) * hourWidthDeg
                                                            : -1.0;
    if (decMargin >= raMargin) {
      box.decHighDeg = z.decLowB1875Deg;
    } else if (raHours < z.raLowB1875Hours) {
      box.raHighHours = z.raLowB1875Hours;
    } else {
      box.raLowHours = z.raHighB1875Hours;
    }
  }
  // The box less kMargin on each side as tests on the unit vector.
  constexpr double kMargin = 1e-8;  // radians
  const double decLow = box.decLowDeg * ERFA_DD2R + kMargin;
  const double decHigh = box.decHighDeg < 90.0 ? box.decHighDeg * ERFA_DD2R - kMargin : ERFA_DPI;
  const double half = (box.raHighHours - box.raLowHours) * (ERFA_DPI / 24.0) - kMargin;
  box.inner = decLow < decHigh && half > 0.0;
  if (box.inner) {
    box.zLow = decLow > -ERFA_DPI / 2 ? std::sin(decLow) : -2.0;
    box.zHigh = decHigh < ERFA_DPI / 2 ? std::sin(decHigh) : 2.0;
    const double middle = (box.raLowHours + box.raHighHours) * (ERFA_DPI / 24.0);
    box.cosMiddle = std::cos(middle);
    box.sinMiddle = std::sin(middle);
    box.cosHalf = box.raHighHours - box.raLowHours >= 24.0 ? -2.0 : std::cos(half);
  }
  cache = box;
  return cache.abbreviation;
}

std::string_view constellationOf(ConstellationCache& cache, double raJ2000Rad, double decJ2000Rad,
                                 const double directionJ2000[3]) {
  if (cache.inner) {
    double v[3] = {directionJ2000[0], directionJ2000[1], directionJ2000[2]}, b[3];
    eraRxp(precessionToB1875().matrix, v, b);
    // More than half a degree from the poles (the RA then good to 1e-13
    // radian from the vector), z within the Dec edges and the angle from the
    // RA's middle within the half width.
    const double rho2 = b[0] * b[0] + b[1] * b[1];
    const double along = b[0] * cache.cosMiddle + b[1] * cache.sinMiddle;
    const double c = cache.cosHalf;
    const bool raInside = c < -1.0 || (c >= 0.0 ? along > 0.0 && along * along > c * c * rho2
                                                : along > 0.0 || along * along < c * c * rho2);
    if (rho2 > 1e-4 && b[2] > cache.zLow && b[2] < cache.zHigh && raInside) return cache.abbreviation;
  }
  return constellationOf(cache, raJ2000Rad, decJ2000Rad);
}

}  // namespace cometpos::sky

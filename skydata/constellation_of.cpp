/*
 * Names the constellation of a J2000 direction by turning it to the B1875 axes of the boundary
 * table and scanning that table, and finds a full name from an abbreviation.
 */
#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <cmath>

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

std::string_view constellationOf(double raJ2000Rad, double decJ2000Rad) {
  if (!std::isfinite(raJ2000Rad) || !std::isfinite(decJ2000Rad) || std::fabs(decJ2000Rad) > ERFA_DPI / 2) {
    return {};
  }
  static PrecessionToB1875 precession;  // written once, then only read
  double j2000[3], b1875[3];
  eraS2c(raJ2000Rad, decJ2000Rad, j2000);
  eraRxp(precession.matrix, j2000, b1875);
  double ra = 0, dec = 0;
  eraC2s(b1875, &ra, &dec);
  double raHours = eraAnp(ra) * ERFA_DR2D / 15.0;
  if (raHours >= 24.0) raHours = 0.0;  // eraAnp can round up to 2 pi
  const double decDeg = dec * ERFA_DR2D;
  // The first matching zone wins, so the table's order is part of the data. Right ascension is
  // half-open: 24 h itself would match no zone.
  for (const BoundaryZone& zone : constellationBoundaries()) {
    if (decDeg >= zone.decLowB1875Deg && raHours >= zone.raLowB1875Hours && raHours < zone.raHighB1875Hours) {
      return zone.abbreviation;
    }
  }
  return {};  // not reached: the table ends with the whole sky south of -90
}

}  // namespace cometpos::sky

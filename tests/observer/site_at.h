// A site of the tests, from degrees and metres.
#pragma once

#include <erfam.h>

#include "observer/site.h"

namespace cometpos::testing {

inline Site siteAt(double latitudeDeg, double longitudeEastDeg, double heightM) {
  Site site;
  site.latitudeRad = latitudeDeg * ERFA_DD2R;
  site.longitudeEastRad = longitudeEastDeg * ERFA_DD2R;
  site.heightM = heightM;
  return site;
}

}  // namespace cometpos::testing

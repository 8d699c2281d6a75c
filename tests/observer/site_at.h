// A site of the tests, from degrees and metres; an instant from UTC; the
// site's frame at an instant.
#pragma once

#include <erfa.h>
#include <erfam.h>

#include "observer/observed_place.h"
#include "observer/site.h"
#include "timescale/instant.h"

namespace cometpos::testing {

inline Site siteAt(double latitudeDeg, double longitudeEastDeg, double heightM) {
  Site site;
  site.latitudeRad = latitudeDeg * ERFA_DD2R;
  site.longitudeEastRad = longitudeEastDeg * ERFA_DD2R;
  site.heightM = heightM;
  return site;
}

// The instant of a UTC Julian date as eraAtco13 takes it, with UT1 - UTC = dut1.
inline Instant instantOfUtc(double utc1, double utc2, double dut1) {
  double tai1, tai2, tt1, tt2, ut11, ut12;
  eraUtctai(utc1, utc2, &tai1, &tai2);
  eraTaitt(tai1, tai2, &tt1, &tt2);
  eraUtcut1(utc1, utc2, dut1, &ut11, &ut12);
  return Instant{TwoPartJd{tt1, tt2}, TwoPartJd{ut11, ut12}};
}

// The frame of the cache's site at the instant, the Earth from eraEpv00.
inline ObserverFrame frameAt(ObserverCache& cache, const Instant& t) {
  double pvh[2][3], pvb[2][3];
  eraEpv00(t.tt.jd1, t.tt.jd2, pvh, pvb);
  return prepareObserverFrame(cache, t, pvb, pvh[0]);
}

}  // namespace cometpos::testing

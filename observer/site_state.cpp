#include "observer/site_state.h"

#include <erfa.h>
#include <erfam.h>

#include <cmath>

namespace cometpos {

CelestialPole celestialPole(TwoPartJd tt) {
  CelestialPole pole;
  eraXys06a(tt.jd1, tt.jd2, &pole.x, &pole.y, &pole.s);
  return pole;
}

CelestialPole celestialPole(CelestialPoleCache& cache, TwoPartJd tt) {
  const double day = (tt.jd1 - ERFA_DJ00) + tt.jd2;
  const double k = std::floor(day);
  if (k != cache.nodeDay) {
    if (k == cache.nodeDay + 1.0) {
      cache.first = cache.second;
    } else {
      cache.first = celestialPole(TwoPartJd{ERFA_DJ00, k});
    }
    cache.second = celestialPole(TwoPartJd{ERFA_DJ00, k + 1.0});
    cache.nodeDay = k;
  }
  const double f = day - k;
  return CelestialPole{cache.first.x + f * (cache.second.x - cache.first.x),
                       cache.first.y + f * (cache.second.y - cache.first.y),
                       cache.first.s + f * (cache.second.s - cache.first.s)};
}

SiteState siteGcrs(const Site& site, const Instant& instant, const CelestialPole& pole) {
  const double theta = eraEra00(instant.ut1.jd1, instant.ut1.jd2);
  const double sp = eraSp00(instant.tt.jd1, instant.tt.jd2);
  double cirs[2][3];
  eraPvtob(site.longitudeEastRad, site.latitudeRad, site.heightM, 0.0, 0.0, sp, theta, cirs);
  double c2i[3][3];
  eraC2ixys(pole.x, pole.y, pole.s, c2i);
  double gcrs[2][3];
  eraTrxpv(c2i, cirs, gcrs);
  SiteState state;
  for (int i = 0; i < 3; ++i) {
    state.positionAu[i] = gcrs[0][i] / ERFA_DAU;
    state.velocityAuPerDay[i] = gcrs[1][i] * ERFA_DAYSEC / ERFA_DAU;
  }
  return state;
}

SiteState siteGcrs(const Site& site, const Instant& instant) {
  return siteGcrs(site, instant, celestialPole(instant.tt));
}

}  // namespace cometpos

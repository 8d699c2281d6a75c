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

namespace {

constexpr double kXyNodeDays = 2.0;
constexpr double kSNodeDays = 32.0;

// X, Y of the CIP from IAU 2006 precession and IAU 2000B nutation.
void poleXy2000b(double day, double xy[2]) {
  double gamb = 0.0, phib = 0.0, psib = 0.0, epsa = 0.0, dpsi = 0.0, deps = 0.0;
  eraPfw06(ERFA_DJ00, day, &gamb, &phib, &psib, &epsa);
  eraNut00b(ERFA_DJ00, day, &dpsi, &deps);
  eraFw2xy(gamb, phib, psib + dpsi, epsa + deps, &xy[0], &xy[1]);
}

// s + XY/2, the smooth part of the CIO locator.
double smoothCioLocator(double day) {
  double xy[2];
  poleXy2000b(day, xy);
  return eraS06(ERFA_DJ00, day, xy[0], xy[1]) + xy[0] * xy[1] / 2.0;
}

}  // namespace

CelestialPole celestialPole(CelestialPoleCache& cache, TwoPartJd tt) {
  const double day = (tt.jd1 - ERFA_DJ00) + tt.jd2;
  const double j = std::floor(day / kXyNodeDays);
  if (j != cache.xyNode) {
    if (j == cache.xyNode + 1.0) {
      for (int n = 0; n < 3; ++n) {
        cache.xy[n][0] = cache.xy[n + 1][0];
        cache.xy[n][1] = cache.xy[n + 1][1];
      }
      poleXy2000b((j + 2.0) * kXyNodeDays, cache.xy[3]);
    } else {
      for (int n = 0; n < 4; ++n) poleXy2000b((j - 1.0 + n) * kXyNodeDays, cache.xy[n]);
    }
    cache.xyNode = j;
  }
  const double m = std::floor(day / kSNodeDays);
  if (m != cache.sNode) {
    cache.sxyFirst = m == cache.sNode + 1.0 ? cache.sxySecond : smoothCioLocator(m * kSNodeDays);
    cache.sxySecond = smoothCioLocator((m + 1.0) * kSNodeDays);
    cache.sNode = m;
  }
  // Lagrange's cubic through nodes 0..3, at u in [1, 2).
  const double u = day / kXyNodeDays - j + 1.0;
  const double w[4] = {-(u - 1.0) * (u - 2.0) * (u - 3.0) / 6.0, u * (u - 2.0) * (u - 3.0) / 2.0,
                       -u * (u - 1.0) * (u - 3.0) / 2.0, u * (u - 1.0) * (u - 2.0) / 6.0};
  CelestialPole pole;
  for (int n = 0; n < 4; ++n) {
    pole.x += w[n] * cache.xy[n][0];
    pole.y += w[n] * cache.xy[n][1];
  }
  const double g = day / kSNodeDays - m;
  pole.s = cache.sxyFirst + g * (cache.sxySecond - cache.sxyFirst) - pole.x * pole.y / 2.0;
  return pole;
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

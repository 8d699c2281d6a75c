/*
 * Computes the celestial pole and, from it, the site's position and velocity in the GCRS. One
 * celestialPole evaluates the full model at each call; the other interpolates between nodes kept
 * in the caller's cache, which it refills as time moves on. X, Y and eo - s use a cubic over close
 * nodes, and s + XY/2 a straight line over wide ones. siteGcrs accepts a pole from either.
 */
#include "observer/site_state.h"

#include <erfa.h>
#include <erfam.h>

#include <cmath>

namespace cometpos {

CelestialPole celestialPole(TwoPartJd tt) {
  CelestialPole pole;
  double npb[3][3];
  eraPnm06a(tt.jd1, tt.jd2, npb);
  eraBpn2xy(npb, &pole.x, &pole.y);
  pole.s = eraS06(tt.jd1, tt.jd2, pole.x, pole.y);
  pole.eo = eraEors(npb, pole.s);
  return pole;
}

namespace {

constexpr double kXyNodeDays = 2.0;
constexpr double kSNodeDays = 32.0;

// X, Y of the CIP from IAU 2006 precession and IAU 2000B nutation, and eo - s
// from the same angles (eraEors with s = 0).
void poleNode2000b(double day, double node[3]) {
  double gamb = 0.0, phib = 0.0, psib = 0.0, epsa = 0.0, dpsi = 0.0, deps = 0.0;
  eraPfw06(ERFA_DJ00, day, &gamb, &phib, &psib, &epsa);
  eraNut00b(ERFA_DJ00, day, &dpsi, &deps);
  eraFw2xy(gamb, phib, psib + dpsi, epsa + deps, &node[0], &node[1]);
  double npb[3][3];
  eraFw2m(gamb, phib, psib + dpsi, epsa + deps, npb);
  // Storing eo without s lets s be interpolated on its own nodes and added back afterwards.
  node[2] = eraEors(npb, 0.0);
}

// s + XY/2, the smooth part of the CIO locator.
double smoothCioLocator(double day) {
  double node[3];
  poleNode2000b(day, node);
  return eraS06(ERFA_DJ00, day, node[0], node[1]) + node[0] * node[1] / 2.0;
}

}  // namespace

CelestialPole celestialPole(CelestialPoleCache& cache, TwoPartJd tt) {
  // Subtracting the epoch from jd1 before adding jd2 preserves the precision of the two-part date.
  const double day = (tt.jd1 - ERFA_DJ00) + tt.jd2;
  const double j = std::floor(day / kXyNodeDays);
  if (j != cache.xyNode) {
    // Stepping forward one interval reuses three nodes and computes one; a step back or a longer
    // jump rebuilds all four. For day 101, j = 50 and the nodes stand at days 98, 100, 102 and
    // 104.
    if (j == cache.xyNode + 1.0) {
      for (int n = 0; n < 3; ++n) {
        for (int c = 0; c < 3; ++c) cache.nodes[n][c] = cache.nodes[n + 1][c];
      }
      poleNode2000b((j + 2.0) * kXyNodeDays, cache.nodes[3]);
    } else {
      for (int n = 0; n < 4; ++n) poleNode2000b((j - 1.0 + n) * kXyNodeDays, cache.nodes[n]);
    }
    cache.xyNode = j;
  }
  const double m = std::floor(day / kSNodeDays);
  if (m != cache.sNode) {
    // sxySecond must be read before the next line overwrites it.
    cache.sxyFirst = m == cache.sNode + 1.0 ? cache.sxySecond : smoothCioLocator(m * kSNodeDays);
    cache.sxySecond = smoothCioLocator((m + 1.0) * kSNodeDays);
    cache.sNode = m;
  }
  // Lagrange's cubic through nodes 0..3, at u in [1, 2).
  const double u = day / kXyNodeDays - j + 1.0;
  // Day 101 gives u = 1.5 and weights -0.0625, 0.5625, 0.5625, -0.0625, whose sum is 1.
  const double w[4] = {-(u - 1.0) * (u - 2.0) * (u - 3.0) / 6.0, u * (u - 2.0) * (u - 3.0) / 2.0,
                       -u * (u - 1.0) * (u - 3.0) / 2.0, u * (u - 1.0) * (u - 2.0) / 6.0};
  CelestialPole pole;
  double eoLessS = 0.0;
  for (int n = 0; n < 4; ++n) {
    pole.x += w[n] * cache.nodes[n][0];
    pole.y += w[n] * cache.nodes[n][1];
    eoLessS += w[n] * cache.nodes[n][2];
  }
  const double g = day / kSNodeDays - m;
  // Needs the finished pole.x and pole.y to take XY/2 off again, so it follows the loop. For day
  // 101, g = 5/32.
  pole.s = cache.sxyFirst + g * (cache.sxySecond - cache.sxyFirst) - pole.x * pole.y / 2.0;
  pole.eo = eoLessS + pole.s;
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
  // c2i leads from GCRS to CIRS; eraTrxpv applies its transpose, the way back.
  eraTrxpv(c2i, cirs, gcrs);
  SiteState state;
  for (int i = 0; i < 3; ++i) {
    state.positionAu[i] = gcrs[0][i] / ERFA_DAU;
    // Metres per second become AU per day: 465 m/s at the equator is about 2.7e-4.
    state.velocityAuPerDay[i] = gcrs[1][i] * ERFA_DAYSEC / ERFA_DAU;
  }
  return state;
}

SiteState siteGcrs(const Site& site, const Instant& instant) {
  return siteGcrs(site, instant, celestialPole(instant.tt));
}

}  // namespace cometpos

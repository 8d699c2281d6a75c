// ERFA's own routines for what the sky room computes, as the tests' reference:
// an instant as eraAtco13 takes it, a site's GCRS place from the
// terrestrial-to-celestial matrix, and eraAtco13's observed place.
#pragma once

#include <erfa.h>
#include <erfam.h>

#include "observer/site.h"
#include "timescale/instant.h"

namespace cometpos::testing {

// An instant as eraAtco13 takes it: UTC and a UT1 - UTC chosen so that its
// TT and UT1 are the program's.
struct ErfaInstant {
  double utc1, utc2, dut1;
  double tt1, tt2;
};

inline ErfaInstant erfaInstant(const Instant& instant) {
  int iy, im, id;
  double fd;
  eraJd2cal(instant.ut1.jd1, instant.ut1.jd2, &iy, &im, &id, &fd);
  double dat = 0.0;
  eraDat(iy, im, id, fd, &dat);
  const double deltaT = ((instant.tt.jd1 - instant.ut1.jd1) + (instant.tt.jd2 - instant.ut1.jd2)) * 86400.0;
  const double dut1 = dat + 32.184 - deltaT;
  return {instant.ut1.jd1, instant.ut1.jd2 - dut1 / 86400.0, dut1, instant.tt.jd1, instant.tt.jd2};
}

// The site's GCRS position, AU, from the terrestrial-to-celestial matrix.
inline void siteGcrsAu(const Site& site, const Instant& t, double gcrs[3]) {
  double itrs[3], c2t[3][3];
  eraGd2gc(ERFA_WGS84, site.longitudeEastRad, site.latitudeRad, site.heightM, itrs);
  eraC2t06a(t.tt.jd1, t.tt.jd2, t.ut1.jd1, t.ut1.jd2, 0.0, 0.0, c2t);
  eraTrxp(c2t, itrs, gcrs);
  for (int i = 0; i < 3; ++i) gcrs[i] /= ERFA_DAU;
}

// eraAtco13's observed azimuth and geometric altitude (no refraction) of an
// astrometric direction from the site.
inline void erfaObserved(const Site& site, const ErfaInstant& t, const double direction[3], double* azimuth,
                         double* altitude) {
  double ra = 0.0, dec = 0.0;
  eraC2s(const_cast<double*>(direction), &ra, &dec);
  double aob, zob, hob, dob, rob, eo;
  eraAtco13(eraAnp(ra), dec, 0.0, 0.0, 0.0, 0.0, t.utc1, t.utc2, t.dut1, site.longitudeEastRad, site.latitudeRad,
            site.heightM, 0.0, 0.0, 0.0, 0.0, 0.0, 0.5, &aob, &zob, &hob, &dob, &rob, &eo);
  *azimuth = aob;
  *altitude = ERFA_DPI / 2.0 - zob;
}

}  // namespace cometpos::testing

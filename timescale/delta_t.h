// ΔT = TT - UT1: measured values where there are any, a published long-term
// expression beyond them.
#pragma once

#include "timescale/instant.h"

namespace cometpos {

// ΔT = TT - UT1 in seconds at the Julian date jd (UT1; TT may be given
// instead: ΔT changes by well under a millisecond over the difference).
//
// Method, from the past to the future (year = 2000 + (jd - 2451545) / 365.25):
//   before -1520   the long-term parabola of Stephenson, Morrison & Hohenkerk
//                  (2016, Proc. R. Soc. A 472, 20160404):
//                  -320 + 32.5 u^2 s, u = (year - 1825) / 100;
//   -1520 .. -720  a cubic matching the parabola and the spline below in
//                  value and slope at both ends;
//   -720 .. 1973   the cubic splines of Morrison, Stephenson, Hohenkerk &
//                  Zawilski (2021, Table S15), the last segment's linear term
//                  adjusted to meet the IERS series at its first day;
//   1973-01-02 .. 2023-09-16  the IERS values (finals2000A.all, the last
//                  year of it predicted), linearly interpolated on a 5-day grid;
//   2023-09-16 .. +800 years  a cubic starting from the last IERS value with
//                  the slope of its last year (a linear drift at first),
//                  meeting the parabola in value and slope;
//   beyond         the parabola.
// Continuous everywhere. Accuracy: the IERS values' (~0.1 ms) where measured;
// the splines follow the measured values within about 0.4 s since 1955; the
// future is a guess that grows by seconds in a decade.
double deltaTSeconds(double jd);

// The instant of a UT1 Julian date, TT = UT1 + ΔT(UT1).
Instant instantFromUt(TwoPartJd ut1);

}  // namespace cometpos

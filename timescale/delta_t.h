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
//   -1520 .. -720  a cubic matching the parabola and the splines in value and
//                  slope at both ends;
//   -720 .. 1956   the cubic splines of Morrison, Stephenson, Hohenkerk &
//                  Zawilski (2021, Proc. R. Soc. A 477, 20200776, Table S15),
//                  the 1953-1956 segment's linear term adjusted to meet the
//                  measured values;
//   1956.0 .. 2023-09-16  measured values, linearly interpolated on a 5-day
//                  grid: USNO's half-yearly series to 1973, then the IERS
//                  daily series (finals2000A.all, the last year predicted);
//   2023-09-16 .. +800 years  a cubic starting from the last IERS value with
//                  the slope of its last year (a linear drift at first) and
//                  meeting the parabola in value and slope;
//   beyond         the parabola.
// Continuous everywhere (timescale/data/README.md gives the sources).
// Accuracy: the measured values' where there are any (0.1 ms since 1973,
// 0.01 s before); the splines follow the observations within about a second
// in the 19th century, more before; the future is a guess that grows by
// seconds in a decade. Infinite or NaN jd is returned as it is.
double deltaTSeconds(double jd);

// The instant of a UT1 Julian date, TT = UT1 + ΔT(UT1).
Instant instantFromUt(TwoPartJd ut1);

// The instant of a day count on the scale (days from kDayZeroJd, as a table's
// row or a night's search has it): the count's own scale is {kDayZeroJd,
// days}, so that daysOn gives the count back exactly; the other scale by
// ΔT at the date (TT = UT1 + ΔT, UT1 = TT - ΔT). Accuracy: ΔT's.
Instant instantOfDays(double days, TimeScale scale);

// The instant of a day count on TT, UT1 = TT - ΔT, or on UT1, TT = UT1 + ΔT
// (instantOfDays on the count's scale).
inline Instant instantOf(TtDays at) { return instantOfDays(at.days, TimeScale::tt); }
inline Instant instantOf(UtDays at) { return instantOfDays(at.days, TimeScale::ut1); }

}  // namespace cometpos

#include "timescale/utc.h"

#include <erfa.h>

#include <cmath>

namespace cometpos {

Instant instantOfClockUtc(int year, int month, int day, double secondOfDay) {
  double mjd0 = 0.0, mjd = 0.0;
  eraCal2jd(year, month, day, &mjd0, &mjd);
  const double utcDay = (mjd0 - kDayZeroJd) + mjd;  // a whole number of days
  double leapSeconds = 37.0;  // since 2017, when ERFA does not know the year
  eraDat(year, month, day, secondOfDay / 86400.0, &leapSeconds);
  const double ttDays = utcDay + (secondOfDay + leapSeconds + 32.184) / 86400.0;
  return Instant{TwoPartJd{kDayZeroJd, std::round(ttDays * 86400.0) / 86400.0},  // the clock's whole seconds
                 TwoPartJd{kDayZeroJd, utcDay + secondOfDay / 86400.0}};
}

}  // namespace cometpos

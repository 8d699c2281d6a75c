#include "calendar/julian_date.h"

#include "core/facilities.h"

namespace cometpos {

JulianDate toJulianDate(float year, float month, float day) {
  const float wholeDay = floorOf(day);
  float fraction = (day - wholeDay) - 0.5f;

  // 1.75 * (year + 1 from March on), the leap-year count of the 367-day scheme.
  float julian = -floorOf((floorOf((month + 9.0f) / 12.0f) + year) * 1.75f);

  // The year whose century decides the Gregorian correction: the year before
  // for January and February.
  const float monthOffset = month - 9.0f;
  const float offsetSign = signOf(monthOffset);
  const float offsetSize = absOf(monthOffset);
  const float correctionYear = floorOf(floorOf(offsetSize / 7.0f) * offsetSign + year);
  const float centuryCorrection = -floorOf(floorOf(correctionYear / 100.0f) * 0.75f + 0.75f);

  julian = ((floorOf((month * 275.0f) / 9.0f) + centuryCorrection) + julian) + wholeDay;
  julian = ((2.0f + year * 367.0f) + julian) + 1721027.0f;

  if (fraction < 0.0f) {
    fraction = fraction + 1.0f;
    julian = julian - 1.0f;
  }
  return {julian, fraction};
}

bool heldExactly(JulianDate date) {
  return absOf(date.whole) <= 16777216.0f && absOf(date.fraction) <= 1.0f;
}

}  // namespace cometpos

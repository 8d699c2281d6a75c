/*
 * Splits an angle into printable parts by adding half of the last printed unit and then cutting
 * down.
 */
#include "classic/place/place_parts.h"

#include "core/facilities.h"

namespace cometpos {

RightAscensionParts formatRightAscension(float rightAscension) {
  // Rounding before the split lets the carry reach the hours: 5.9999 becomes 6.00073, so 6 h 0.0 m
  // and not 5 h 60.0 m.
  const float rounded = rightAscension + 0.00083333335f;  // a twentieth of a minute
  RightAscensionParts parts;
  parts.hours = floorOf(rounded);
  const float minutes = (rounded - parts.hours) * 60.0f;
  parts.minutes = floorOf(minutes * 10.0f) / 10.0f;
  return parts;
}

DeclinationParts formatDeclination(float declination) {
  // The sign is kept apart because zero degrees cannot carry it: -0.5 gives "-", 0 and 30.
  const float sign = signOf(declination);
  const float rounded = absOf(declination) + 0.008333334f;  // half an arc-minute
  DeclinationParts parts;
  parts.degrees = floorOf(rounded);
  parts.arcMinutes = floorOf((rounded - parts.degrees) * 60.0f);
  parts.signText = sign == -1.0f ? "-" : "+";
  return parts;
}

}  // namespace cometpos

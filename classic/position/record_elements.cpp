/*
 * Converts the text fields of a catalogue record into the numeric elements that
 * prepareClassicOrbit takes. Nothing here reports an error: a bad field travels on as NaN.
 */
#include "classic/position/record_elements.h"

#include <limits>

#include "text/number_parse.h"

namespace cometpos {

namespace {

// NaN marks text that is no number, where a zero could pass for a real angle or eccentricity.
float number(const std::string& text) {
  return parseNumber(text).value_or(std::numeric_limits<float>::quiet_NaN());
}

}  // namespace

CalendarDate classicPerihelionDate(const CometRecord& comet) {
  const MpcOrbitFields& orbit = comet.orbit;
  return {number(orbit.perihelionYear), number(orbit.perihelionMonth), number(orbit.perihelionDay)};
}

CometElements classicElements(const CometRecord& comet) {
  const MpcOrbitFields& orbit = comet.orbit;
  const CalendarDate perihelion = classicPerihelionDate(comet);
  CometElements elements;
  elements.perihelionDate = toJulianDate(perihelion.year, perihelion.month, perihelion.day);
  elements.perihelionDistance = number(orbit.perihelionDistance);
  elements.eccentricity = number(orbit.eccentricity);
  elements.argOfPerihelion = number(orbit.argOfPerihelion);
  elements.ascendingNode = number(orbit.ascendingNode);
  elements.inclination = number(orbit.inclination);
  // Needed because prepareClassicOrbit turns the angles to 1950.0 only when the elements say
  // J2000.
  elements.equinox = Equinox::J2000;
  return elements;
}

}  // namespace cometpos

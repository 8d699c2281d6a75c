#pragma once

#include <string_view>

#include "calendar/julian_date.h"
#include "orbit/orbit_types.h"
#include "place/geocentric_place.h"
#include "runtime/channels.h"

namespace cometpos {

// Right ascension rounded to the nearest tenth of a minute of time.
struct RightAscensionParts {
  float hours = 0.0f;    // whole hours, 0..24
  float minutes = 0.0f;  // a whole number of tenths, 0..59.9
};

// Declination rounded to the nearest arc-minute.
struct DeclinationParts {
  std::string_view signText = "+";  // "-" for a southern declination
  float degrees = 0.0f;             // whole degrees of the magnitude, 0..90
  float arcMinutes = 0.0f;          // whole arc-minutes of the magnitude, 0..59
};

// Hours and minutes of a right ascension in hours; the rounding may carry into the hours.
RightAscensionParts formatRightAscension(float rightAscension);

// Sign, degrees and arc-minutes of a declination in degrees; the rounding may
// carry into the degrees.
DeclinationParts formatDeclination(float declination);

// The report of one date: each line on the console followed by its copy on
// the printer, which alone carries the date.
void printPositionReport(Io& io, const SkyPosition& position, const CalendarDate& date);

// The elements as typed (angles in degrees), on the printer.
void printElementListing(Channel& printer, const CometElements& elements);

}  // namespace cometpos

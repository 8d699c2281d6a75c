#pragma once

#include <string>
#include <string_view>

#include "calendar/julian_date.h"
#include "elements/mpc_file.h"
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

// The elements as typed (angles in degrees), on the printer; with
// equinox2000 a last line says the angles are of the equinox J2000.0.
void printElementListing(Channel& printer, const CometElements& elements, bool equinox2000 = false);

// The elements of a comet read from a file, on the printer: its name, the
// listing with the perihelion date, the equinox J2000.0, and where the
// elements come from (the line's reference and epoch, and the file).
void printCometListing(Channel& printer, const MpcComet& comet, const CometElements& elements,
                       std::string_view file);

// A date as the report writes it: month/day/year.
std::string formatCalendarDate(const CalendarDate& date);

}  // namespace cometpos

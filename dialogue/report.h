#pragma once

#include <string>
#include <string_view>

#include "calendar/julian_date.h"
#include "catalog/mpc_line.h"
#include "classic/orbit/orbit_types.h"
#include "classic/place/geocentric_place.h"
#include "text/keyboard.h"

namespace cometpos {

// The report of one date: each line on the console followed by its copy on
// the printer, which alone carries the date.
void printPositionReport(Io& io, const SkyPosition& position, const CalendarDate& date);

// The elements as typed (angles in degrees), on the printer; for angles of
// J2000.0 a last line says so.
void printElementListing(Channel& printer, const CometElements& elements);

// The elements of a comet read from a file (their classic figures,
// classic/position/record_elements.h), on the printer: its name, the listing with the
// perihelion date, the equinox J2000.0, and where the elements come from
// (the line's reference and epoch, and the file).
void printCometListing(Channel& printer, const CometRecord& comet, std::string_view file);

// A date as the report writes it: month/day/year.
std::string formatCalendarDate(const CalendarDate& date);

}  // namespace cometpos

// The classic figures of a comet of the element file: the orbit's fields
// of its line (catalog/mpc_line.h) read in single precision, each the nearest
// float to its text, as the dialogue takes a typed number (parseNumber).
#pragma once

#include "calendar/julian_date.h"
#include "catalog/mpc_line.h"
#include "classic/orbit/orbit_types.h"

namespace cometpos {

// The time of perihelion as the line writes it: year, month and day of the
// month (from 0h, fractional), TT, proleptic Gregorian.
CalendarDate classicPerihelionDate(const CometRecord& comet);

// The elements: the perihelion date as the Julian date of
// classicPerihelionDate (toJulianDate), q in AU, e, omega, Omega and i in
// degrees of the ecliptic and equinox J2000.0. A field that holds no number
// (a record made otherwise than by parseMpcLine) is NaN, an orbit with no
// place at any date.
CometElements classicElements(const CometRecord& comet);

}  // namespace cometpos

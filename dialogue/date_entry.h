#pragma once

#include <optional>

#include "calendar/julian_date.h"
#include "text/keyboard.h"

namespace cometpos {

// A date as typed and its Julian date.
struct EnteredDate {
  CalendarDate typed;
  JulianDate julian;
};

// Asks on the console for YEAR, MONTH and DAY after one empty line; nothing
// when the input ends (or a channel fails) before the three are typed.
std::optional<EnteredDate> enterDate(Io& io);

}  // namespace cometpos

/*
 * Prompts for the three parts of a date in turn, keeps them as typed and converts them to a Julian
 * date; the first prompt without a number abandons the rest.
 */
#include "dialogue/date_entry.h"

namespace cometpos {

std::optional<EnteredDate> enterDate(Io& io) {
  endLine(io.console);
  const std::optional<float> year = inputNumber(io, "YEAR          ");
  if (!year) return std::nullopt;
  const std::optional<float> month = inputNumber(io, "MONTH         ");
  if (!month) return std::nullopt;
  const std::optional<float> day = inputNumber(io, "DAY           ");
  if (!day) return std::nullopt;
  EnteredDate date;
  date.typed = {*year, *month, *day};
  date.julian = toJulianDate(*year, *month, *day);
  return date;
}

}  // namespace cometpos

/*
 * Turns one fixed-column line of comet elements into a record, or into a message naming the field
 * that stopped it. parseMpcLine cuts each field out by its columns, reads the numbers in single
 * precision and checks them against a table of ranges, then adds the optional magnitudes, the
 * texts and the perihelion date. Only after those checks does it read the same orbit columns again
 * in double. mpcNames takes the names alone and checks no numbers, so it also works on a line that
 * parseMpcLine rejects.
 */
#include "catalog/mpc_line.h"

#include <cmath>
#include <limits>

#include "calendar/civil_date.h"
#include "text/number_parse.h"
#include "text/printable.h"
#include "timescale/instant.h"

namespace cometpos {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Columns first..last (from 1, inclusive) of the line, blanks trimmed; the
// part beyond the line's end counts as blank. last 0 runs to the end.
std::string_view field(std::string_view line, std::size_t first, std::size_t last = 0) {
  // substr throws when its start lies beyond the text, so a line too short to reach the field is
  // answered here.
  if (line.size() < first) return {};
  // Both ends are included: columns 15 to 18 give a length of 4 from offset 14. substr itself
  // shortens a length that runs past the line's end.
  const std::size_t length = last == 0 ? std::string_view::npos : last - first + 1;
  return trimmed(line.substr(first - 1, length));
}

// The number field without its leading zeros ("0012" -> "12"), or empty.
std::string_view periodicNumber(std::string_view digits) {
  // One character that is not a digit rejects the whole field. The last digit is kept, so "0000"
  // becomes "0" and not empty.
  if (digits.empty()) return {};
  for (char c : digits) {
    if (c < '0' || c > '9') return {};
  }
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  return digits;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The elements of the line in double, its fields already checked as numbers.
precise::EclipticJ2000Elements doubleElements(std::string_view line, const CalendarDate& perihelion) {
  const auto value = [line](std::size_t first, std::size_t last) {
    // A field the double parser refuses becomes NaN, which carries on through the arithmetic
    // instead of passing for a real zero.
    return parseDecimal(field(line, first, last)).value_or(kNaN);
  };
  precise::EclipticJ2000Elements el;
  el.q = value(31, 39);
  el.e = value(42, 49);
  el.argPerihelionDeg = value(52, 59);
  el.ascendingNodeDeg = value(62, 69);
  el.inclinationDeg = value(72, 79);
  // The range check lets a month such as 1.5 through, and the casts below would cut it to 1. NaN
  // in q marks such elements as unusable, and the perihelion time stays unset.
  const float year = perihelion.year, month = perihelion.month;
  if (year != std::trunc(year) || month != std::trunc(month)) {
    el.q = kNaN;
    return el;
  }
  // Julian date of the month's first day, 0h: 2000 January 1, 0h is JD 2451544.5.
  const std::int64_t first = daysFromCivil(static_cast<std::int64_t>(year), static_cast<int>(month), 1);
  // The two parts stay apart because a sum with a seven-digit day number would round off the last
  // digits of the day's fraction. Day 27.25 is stored as 26.25 after the first of the month, day 0
  // as -1.
  el.perihelionTt = {kDayZeroJd + static_cast<double>(first), value(23, 29) - 1.0};
  return el;
}

}  // namespace

std::string publishedIn(const CometRecord& comet) {
  std::string source = comet.reference.empty() ? std::string("none") : comet.reference;
  if (!comet.epoch.empty()) source += ", epoch " + comet.epoch;
  return source;
}

MpcNames mpcNames(std::string_view line) {
  MpcNames names;
  names.name = printableText(field(line, 103, 158));
  const std::string_view number = periodicNumber(field(line, 1, 4));
  const std::string_view type = field(line, 5, 5);
  if (!number.empty() && !type.empty()) names.number = std::string(number) + std::string(type);
  // Blanks inside the columns go too: "0073P", six blanks and "b" give "0073Pb".
  for (char c : printableText(field(line, 1, 12))) {
    if (!isBlank(c)) names.packed += c;
  }
  return names;
}

std::optional<CometRecord> parseMpcLine(std::string_view line, std::string* fault) {
  CometRecord comet;
  // Each field with the values a comet can have (a bound is allowed, and
  // q must be above its lower one); anything beyond is no comet's.
  struct Number {
    std::size_t first, last;
    float* value;
    const char* what;
    float lowest, highest;
  };
  // Faults are reported in this order, the first one ending the parse. doubleElements repeats
  // these orbit columns, so a change of columns must be made in both places.
  const Number numbers[] = {
      {15, 18, &comet.perihelion.year, "perihelion year", -9999.0f, 9999.0f},
      {20, 21, &comet.perihelion.month, "perihelion month", 1.0f, 12.0f},
      {23, 29, &comet.perihelion.day, "perihelion day", 0.0f, 32.0f},
      {31, 39, &comet.elements.perihelionDistance, "perihelion distance", 0.0f, 1000.0f},
      {42, 49, &comet.elements.eccentricity, "eccentricity", 0.0f, 1000.0f},
      {52, 59, &comet.elements.argOfPerihelion, "argument of perihelion", -360.0f, 720.0f},
      {62, 69, &comet.elements.ascendingNode, "longitude of the ascending node", -360.0f, 720.0f},
      {72, 79, &comet.elements.inclination, "inclination", -360.0f, 720.0f},
  };
  const auto failed = [fault](const std::string& why) {
    if (fault) *fault = why;
    return std::nullopt;
  };
  for (const Number& n : numbers) {
    const std::optional<float> value = parseNumber(field(line, n.first, n.last));
    if (!value) return failed(std::string(n.what) + " is not a number");
    // The row of q is recognised by its target's address: q of 0 is refused, while an eccentricity
    // of 0, a circle, is accepted.
    const bool above = n.value == &comet.elements.perihelionDistance ? *value > n.lowest : *value >= n.lowest;
    // Written as a negated comparison so that NaN, for which every ordering is false, is out of
    // range.
    if (!above || !(*value <= n.highest)) return failed(std::string(n.what) + " is out of range");
    *n.value = *value;
  }
  struct Optional {
    std::size_t first, last;
    std::optional<float>* value;
    const char* what;
  };
  const Optional optionals[] = {
      {92, 95, &comet.absoluteMagnitude, "absolute magnitude"},
      {97, 100, &comet.slope, "slope parameter"},
  };
  for (const Optional& n : optionals) {
    const std::string_view text = field(line, n.first, n.last);
    // A blank field is no fault and leaves the value unset, unlike the blank numbers above.
    if (text.empty()) continue;
    *n.value = parseNumber(text);
    if (!*n.value) return failed(std::string(n.what) + " is not a number");
    if (!(**n.value >= -50.0f && **n.value <= 50.0f)) return failed(std::string(n.what) + " is out of range");
  }
  comet.epoch = printableText(field(line, 82, 89));
  comet.name = printableText(field(line, 103, 158));
  comet.reference = quotedText(field(line, 160), 40);  // the MPC writes 9 columns; a longer tail is cut
  if (comet.name.empty()) return failed("the name is blank");
  comet.elements.perihelionDate =
      toJulianDate(comet.perihelion.year, comet.perihelion.month, comet.perihelion.day);
  comet.elements.equinox = Equinox::J2000;
  // The range check on the year and month has to come first, as it keeps the casts to integers in
  // doubleElements within what the types hold.
  comet.elementsJ2000 = doubleElements(line, comet.perihelion);
  return comet;
}

}  // namespace cometpos

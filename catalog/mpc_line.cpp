#include "catalog/mpc_line.h"

#include "text/number_parse.h"
#include "text/printable.h"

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
  if (line.size() < first) return {};
  const std::size_t length = last == 0 ? std::string_view::npos : last - first + 1;
  return trimmed(line.substr(first - 1, length));
}

// The columns of the names.
constexpr std::size_t kPackedLast = 12, kNameFirst = 103, kNameLast = 158;

// The number field without its leading zeros ("0012" -> "12"), or empty.
std::string_view periodicNumber(std::string_view digits) {
  if (digits.empty()) return {};
  for (char c : digits) {
    if (c < '0' || c > '9') return {};
  }
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  return digits;
}

}  // namespace

std::string publishedIn(const CometRecord& comet) {
  std::string source = comet.reference.empty() ? std::string("none") : comet.reference;
  if (!comet.epoch.empty()) source += ", epoch " + comet.epoch;
  return source;
}

MpcNames mpcNames(std::string_view line) {
  MpcNames names;
  names.name = printableText(field(line, kNameFirst, kNameLast));
  const std::string_view number = periodicNumber(field(line, 1, 4));
  const std::string_view type = field(line, 5, 5);
  if (!number.empty() && !type.empty()) names.number = std::string(number) + std::string(type);
  for (char c : printableText(field(line, 1, kPackedLast))) {
    if (!isBlank(c)) names.packed += c;
  }
  return names;
}

MpcNameColumns mpcNameColumns(std::string_view line) {
  const auto columns = [line](std::size_t first, std::size_t last) {
    return line.size() < first ? std::string_view() : line.substr(first - 1, last - first + 1);
  };
  return {columns(1, kPackedLast), columns(kNameFirst, kNameLast)};
}

std::optional<CometRecord> parseMpcLine(std::string_view line, std::string* fault) {
  CometRecord comet;
  // Each field with the values a comet can have (a bound is allowed);
  // anything beyond is no comet's. The Sun's radius is 0.00465 AU and the
  // smallest q published, of sungrazers, is about 0.004 AU: q from 1e-4 AU
  // keeps every real comet and refuses one so small (a denormal 1e-45)
  // that r comes out 0 and m1 absurd.
  struct Number {
    std::size_t first, last;
    std::string* text;
    const char* what;
    float lowest, highest;
  };
  MpcOrbitFields& orbit = comet.orbit;
  const Number numbers[] = {
      {15, 18, &orbit.perihelionYear, "perihelion year", -9999.0f, 9999.0f},
      {20, 21, &orbit.perihelionMonth, "perihelion month", 1.0f, 12.0f},
      {23, 29, &orbit.perihelionDay, "perihelion day", 0.0f, 32.0f},
      {31, 39, &orbit.perihelionDistance, "perihelion distance", 1e-4f, 1000.0f},
      {42, 49, &orbit.eccentricity, "eccentricity", 0.0f, 1000.0f},
      {52, 59, &orbit.argOfPerihelion, "argument of perihelion", -360.0f, 720.0f},
      {62, 69, &orbit.ascendingNode, "longitude of the ascending node", -360.0f, 720.0f},
      {72, 79, &orbit.inclination, "inclination", -360.0f, 720.0f},
  };
  const auto failed = [fault](const std::string& why) {
    if (fault) *fault = why;
    return std::nullopt;
  };
  for (const Number& n : numbers) {
    const std::string_view text = field(line, n.first, n.last);
    const std::optional<float> value = parseNumber(text);
    if (!value) return failed(std::string(n.what) + " is not a number");
    if (!(*value >= n.lowest && *value <= n.highest)) return failed(std::string(n.what) + " is out of range");
    *n.text = text;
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
    if (text.empty()) continue;
    *n.value = parseNumber(text);
    if (!*n.value) return failed(std::string(n.what) + " is not a number");
    if (!(**n.value >= -50.0f && **n.value <= 50.0f)) return failed(std::string(n.what) + " is out of range");
  }
  comet.epoch = printableText(field(line, 82, 89));
  comet.name = printableText(field(line, kNameFirst, kNameLast));
  comet.reference = quotedText(field(line, 160), 40);  // the MPC writes 9 columns; a longer tail is cut
  if (comet.name.empty()) return failed("the name is blank");
  return comet;
}

}  // namespace cometpos

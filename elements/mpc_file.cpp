/*
 * Finds one comet by name in a text of fixed-column lines and reads its elements. findMpcComet
 * walks the lines, takes only the names from each with mpcNames and tests them with
 * mpcQueryMatches; a single match then goes to parseMpcLine, so bad numbers in other lines do no
 * harm. Columns are cut by field, and names and query are compared in the form that folded gives
 * them.
 */
#include "elements/mpc_file.h"

#include "runtime/channels.h"
#include "runtime/printable.h"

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
  // substr throws when it starts beyond the end, so short lines leave here. Columns 5 to 5 become
  // substr(4, 1).
  if (line.size() < first) return {};
  const std::size_t length = last == 0 ? std::string_view::npos : last - first + 1;
  return trimmed(line.substr(first - 1, length));
}


// Lower case, blanks trimmed, each run of blanks one blank: the form in
// which names are compared.
std::string folded(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (char c : trimmed(text)) {
    if (isBlank(c)) {
      // A blank is added only after another character, so "C/2023   A3" becomes "c/2023 a3".
      if (!result.empty() && result.back() != ' ') result += ' ';
    } else {
      // Only ASCII letters change; other bytes are compared as they are.
      result += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
  }
  return result;
}

// The number field without its leading zeros ("0012" -> "12"), or empty.
std::string_view periodicNumber(std::string_view digits) {
  if (digits.empty()) return {};
  for (char c : digits) {
    // One character that is no digit makes the whole field count as no number.
    if (c < '0' || c > '9') return {};
  }
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  return digits;
}

}  // namespace

std::string publishedIn(const MpcComet& comet) {
  std::string source = comet.reference.empty() ? std::string("none") : comet.reference;
  if (!comet.epoch.empty()) source += ", epoch " + comet.epoch;
  return source;
}

MpcNames mpcNames(std::string_view line) {
  MpcNames names;
  names.name = printableText(field(line, 103, 158));
  const std::string_view number = periodicNumber(field(line, 1, 4));
  const std::string_view type = field(line, 5, 5);
  // Both parts are needed: "0012" and "P" give "12P", while a type without a number leaves the
  // comet unnumbered.
  if (!number.empty() && !type.empty()) names.number = std::string(number) + std::string(type);
  return names;
}

std::optional<MpcComet> parseMpcLine(std::string_view line, std::string* fault) {
  MpcComet comet;
  // Each field with the values a comet can have (a bound is allowed, and
  // q must be above its lower one); anything beyond is no comet's.
  struct Number {
    std::size_t first, last;
    float* value;
    const char* what;
    float lowest, highest;
  };
  // Each row points into comet, so the loop below stores a value directly once it has passed its
  // checks.
  const Number numbers[] = {
      {15, 18, &comet.perihelion.year, "perihelion year", -9999.0f, 9999.0f},
      {20, 21, &comet.perihelion.month, "perihelion month", 1.0f, 12.0f},
      {23, 29, &comet.perihelion.day, "perihelion day", 0.0f, 32.0f},
      {31, 39, &comet.perihelionDistance, "perihelion distance", 0.0f, 1000.0f},
      {42, 49, &comet.eccentricity, "eccentricity", 0.0f, 1000.0f},
      {52, 59, &comet.argOfPerihelion, "argument of perihelion", -360.0f, 720.0f},
      {62, 69, &comet.ascendingNode, "longitude of the ascending node", -360.0f, 720.0f},
      {72, 79, &comet.inclination, "inclination", -360.0f, 720.0f},
  };
  const auto failed = [fault](const std::string& why) {
    if (fault) *fault = why;
    return std::nullopt;
  };
  for (const Number& n : numbers) {
    const std::optional<float> value = parseNumber(field(line, n.first, n.last));
    if (!value) return failed(std::string(n.what) + " is not a number");
    // The distance, recognised by its address, is the one value that must lie above its lower
    // bound: 0 is refused for it but accepted as an eccentricity.
    const bool above = n.value == &comet.perihelionDistance ? *value > n.lowest : *value >= n.lowest;
    // Written as a negated comparison so that a NaN is refused too.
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
    // A blank field is allowed and leaves the value unset; text that is no number fails the line.
    if (text.empty()) continue;
    *n.value = parseNumber(text);
    if (!*n.value) return failed(std::string(n.what) + " is not a number");
    if (!(**n.value >= -50.0f && **n.value <= 50.0f)) return failed(std::string(n.what) + " is out of range");
  }
  comet.epoch = printableText(field(line, 82, 89));
  comet.name = printableText(field(line, 103, 158));
  comet.reference = printableText(field(line, 160));
  if (comet.name.empty()) return failed("the name is blank");
  return comet;
}

bool mpcQueryMatches(const MpcNames& names, std::string_view query) {
  const std::string wanted = folded(query);
  // Without this a blank query would equal the blank name of an empty line.
  if (wanted.empty()) return false;
  const std::string name = folded(names.name);
  if (wanted == name) return true;
  // "C/2023 A3 (Tsuchinshan-ATLAS)" is also found as "c/2023 a3".
  const std::size_t bracket = name.find(" (");
  if (bracket != std::string::npos && wanted == name.substr(0, bracket)) return true;
  // Unnumbered comets stop here: the part before their slash is just "C" or the like, which would
  // match a great many of them.
  if (names.number.empty()) return false;
  const std::size_t slash = name.find('/');
  if (slash != std::string::npos && wanted == name.substr(0, slash)) return true;
  return wanted == folded(names.number);
}

MpcSearch findMpcComet(std::string_view fileText, std::string_view query) {
  MpcSearch search;
  const std::string wanted = folded(query);
  std::vector<std::string> containing;
  // A view into fileText, not a copy; it is parsed only after the whole text has been searched,
  // since a later line may match as well.
  std::string_view chosen;
  int lineNumber = 0;
  for (std::size_t begin = 0; begin < fileText.size();) {
    // A line ends at LF, CR LF or CR alone.
    std::size_t end = fileText.find_first_of("\r\n", begin);
    if (end == std::string_view::npos) end = fileText.size();
    const std::string_view line = fileText.substr(begin, end - begin);
    begin = end + 1;
    // Steps over the LF of a CR LF pair, which would otherwise count as an empty line and put the
    // line numbers out.
    if (end + 1 < fileText.size() && fileText[end] == '\r' && fileText[end + 1] == '\n') ++begin;
    ++lineNumber;

    const MpcNames names = mpcNames(line);
    if (mpcQueryMatches(names, query)) {
      search.names.push_back(names.name);
      chosen = line;
      search.lineNumber = lineNumber;
    } else if (containing.size() < 10 && !wanted.empty() && !names.name.empty() &&
               folded(names.name).find(wanted) != std::string::npos) {
      containing.push_back(names.name);
    }
  }
  if (search.names.empty()) {
    search.result = MpcSearch::Result::NotFound;
    // With no match, the names that merely contain the query are handed back as suggestions.
    search.names = std::move(containing);
    search.lineNumber = 0;
    return search;
  }
  // Two matching lines are ambiguous even when their names are the same; no single line number
  // applies then.
  if (search.names.size() > 1) {
    search.result = MpcSearch::Result::Ambiguous;
    search.lineNumber = 0;
    return search;
  }
  std::string fault;
  const std::optional<MpcComet> comet = parseMpcLine(chosen, &fault);
  if (!comet) {
    search.result = MpcSearch::Result::Malformed;
    search.fault = fault;
    return search;
  }
  search.result = MpcSearch::Result::Found;
  search.comet = *comet;
  return search;
}

}  // namespace cometpos

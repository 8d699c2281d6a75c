#include "elements/mpc_file.h"

#include "runtime/channels.h"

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

// A text field as it may be shown: control characters (a terminal would
// act on them) become '?'.
std::string printable(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) c = '?';
  }
  return result;
}

// Lower case, blanks trimmed, each run of blanks one blank: the form in
// which names are compared.
std::string folded(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (char c : trimmed(text)) {
    if (isBlank(c)) {
      if (!result.empty() && result.back() != ' ') result += ' ';
    } else {
      result += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
  }
  return result;
}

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

std::string publishedIn(const MpcComet& comet) {
  std::string source = comet.reference.empty() ? std::string("none") : comet.reference;
  if (!comet.epoch.empty()) source += ", epoch " + comet.epoch;
  return source;
}

MpcNames mpcNames(std::string_view line) {
  MpcNames names;
  names.name = printable(field(line, 103, 158));
  const std::string_view number = periodicNumber(field(line, 1, 4));
  const std::string_view type = field(line, 5, 5);
  if (!number.empty() && !type.empty()) names.number = std::string(number) + std::string(type);
  return names;
}

std::optional<MpcComet> parseMpcLine(std::string_view line, std::string* fault) {
  MpcComet comet;
  struct Number {
    std::size_t first, last;
    float* value;
    const char* what;
  };
  const Number numbers[] = {
      {15, 18, &comet.perihelion.year, "perihelion year"},
      {20, 21, &comet.perihelion.month, "perihelion month"},
      {23, 29, &comet.perihelion.day, "perihelion day"},
      {31, 39, &comet.perihelionDistance, "perihelion distance"},
      {42, 49, &comet.eccentricity, "eccentricity"},
      {52, 59, &comet.argOfPerihelion, "argument of perihelion"},
      {62, 69, &comet.ascendingNode, "longitude of the ascending node"},
      {72, 79, &comet.inclination, "inclination"},
  };
  const auto failed = [fault](const std::string& why) {
    if (fault) *fault = why;
    return std::nullopt;
  };
  for (const Number& n : numbers) {
    const std::optional<float> value = parseNumber(field(line, n.first, n.last));
    if (!value) return failed(std::string(n.what) + " is not a number");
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
    if (text.empty()) continue;
    *n.value = parseNumber(text);
    if (!*n.value) return failed(std::string(n.what) + " is not a number");
  }
  comet.epoch = printable(field(line, 82, 89));
  comet.name = printable(field(line, 103, 158));
  comet.reference = printable(field(line, 160));
  if (comet.name.empty()) return failed("the name is blank");
  return comet;
}

bool mpcQueryMatches(const MpcNames& names, std::string_view query) {
  const std::string wanted = folded(query);
  if (wanted.empty()) return false;
  const std::string name = folded(names.name);
  if (wanted == name) return true;
  const std::size_t bracket = name.find(" (");
  if (bracket != std::string::npos && wanted == name.substr(0, bracket)) return true;
  if (names.number.empty()) return false;
  const std::size_t slash = name.find('/');
  if (slash != std::string::npos && wanted == name.substr(0, slash)) return true;
  return wanted == folded(names.number);
}

MpcSearch findMpcComet(std::string_view fileText, std::string_view query) {
  MpcSearch search;
  const std::string wanted = folded(query);
  std::vector<std::string> containing;
  std::string_view chosen;
  int lineNumber = 0;
  for (std::size_t begin = 0; begin < fileText.size();) {
    std::size_t end = fileText.find('\n', begin);
    if (end == std::string_view::npos) end = fileText.size();
    std::string_view line = fileText.substr(begin, end - begin);
    begin = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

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
    search.names = std::move(containing);
    search.lineNumber = 0;
    return search;
  }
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

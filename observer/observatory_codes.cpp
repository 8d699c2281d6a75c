/*
 * Reads a fixed-column table of observatory codes, as plain text or inside an HTML page's pre
 * element, and turns an entry's parallax constants into a geodetic site. Parsing sorts the table's
 * lines into entries and malformed lines, the latter with their number and reason, while an error
 * on the list as a whole leaves both empty. Lookup searches the entries first and then the
 * malformed lines, so that a code whose line was rejected gets that reason rather than "not in the
 * list". The list check runs the same parser and asks in addition for at least one code with
 * coordinates.
 */
#include "observer/observatory_codes.h"

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <unordered_map>

#include "text/lines.h"
#include "text/printable.h"

namespace cometpos {
namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;
constexpr double kWgs84EquatorialRadiusM = 6378137.0;

// The cast matters: isalnum on a negative char, as a byte above 0x7f may be, is undefined.
bool isCodeChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

bool isBlank(std::string_view s) {
  for (char c : s) {
    if (c != ' ' && c != '\t') return false;
  }
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The whole field must be one plain decimal. from_chars does not accept a leading '+', so that is
// taken off first; the character test keeps out exponents, "inf" and "nan"; and the check on end
// refuses leftovers, as in "0.6-2", where reading stops at the '-'.
std::optional<double> number(std::string_view s) {
  s = trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  for (char c : s) {
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-')) return std::nullopt;
  }
  double value = 0.0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (error != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// substr throws when it starts past the end, so a column that a short line does not reach comes
// back empty, which later counts as blank.
std::string_view field(std::string_view line, std::size_t from, std::size_t count) {
  if (from >= line.size()) return {};
  return line.substr(from, count);
}

// Case-insensitive search for an ASCII tag start such as "<pre".
std::size_t findTag(std::string_view text, std::string_view tag, std::size_t from) {
  // Adding to i rather than subtracting from text.size() keeps the unsigned arithmetic from
  // wrapping when the text is shorter than the tag. Only the text is lowered, so the tag must be
  // given in lower case.
  for (std::size_t i = from; i + tag.size() <= text.size(); ++i) {
    bool same = true;
    for (std::size_t k = 0; k < tag.size() && same; ++k) {
      same = std::tolower(static_cast<unsigned char>(text[i + k])) == tag[k];
    }
    if (same) return i;
  }
  return std::string_view::npos;
}

// Control characters, surrogates and values past U+10FFFF have no place in a shown name and become
// '?'. Otherwise the code point is split into six-bit groups from the right: 0xe9 gives 0xc3 (0xc0
// | 3) and 0xa9 (0x80 | 0x29).
void appendUtf8(std::string& out, unsigned long cp) {
  if (cp < 0x20 || cp == 0x7f || (cp >= 0x80 && cp < 0xa0) || (cp >= 0xd800 && cp < 0xe000) || cp > 0x10ffff) {
    out += '?';
  } else if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xc0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xe0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  }
}

// The name with HTML character references decoded (the five named ones and
// numeric ones; others left as written) and control characters made '?'.
std::string decodeName(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] == '&') {
      const auto semi = s.find(';', i);
      // A ';' further off than this does not belong to the '&', which is then copied as an
      // ordinary character. The longest valid hex form without leading zeros, "&#x10FFFF;", has a
      // distance of 9 and fits.
      if (semi != std::string_view::npos && semi - i <= 10) {
        const std::string_view ref = s.substr(i + 1, semi - i - 1);
        bool done = true;
        if (ref == "amp") out += '&';
        else if (ref == "lt") out += '<';
        else if (ref == "gt") out += '>';
        else if (ref == "quot") out += '"';
        else if (ref == "apos") out += '\'';
        else if (ref.size() >= 2 && ref[0] == '#') {
          const bool hex = ref[1] == 'x' || ref[1] == 'X';
          const std::string_view digits = ref.substr(hex ? 2 : 1);
          unsigned long cp = 0;
          const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
          // Digits that are missing, too large or followed by something else, as in "&#12a;",
          // leave the reference as written.
          if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
            done = false;
          } else {
            appendUtf8(out, cp);
          }
        } else {
          done = false;
        }
        if (done) {
          // Going on after the ';' means that decoded text is not decoded a second time:
          // "&amp;lt;" becomes "&lt;", not "<".
          i = semi + 1;
          continue;
        }
      }
    }
    const auto u = static_cast<unsigned char>(s[i]);
    // Bytes from 0x80 up pass unchanged, so a name already in UTF-8 keeps its letters.
    out += (u < 0x20 || u == 0x7f) ? '?' : s[i];
    ++i;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Half a unit of the last decimal a parallax constant is written with, and
// no more than 0.0005 (the three decimals of the list's oldest lines).
double halfLastDecimal(std::string_view written) {
  written = trim(written);
  const std::size_t point = written.find('.');
  const std::size_t decimals = point == std::string_view::npos ? 0 : written.size() - point - 1;
  // "0.62411" has five decimals and gives 0.000005; "0.578" gives 0.0005, and so does "0.5", since
  // fewer than three decimals count as three.
  return 0.5 * std::pow(10.0, -static_cast<double>(std::max<std::size_t>(decimals, 3)));
}

// One line; an empty reason means an entry.
std::string parseLine(std::string_view line, ObservatoryEntry& entry) {
  if (line.size() < 3 || !isCodeChar(line[0]) || !isCodeChar(line[1]) || !isCodeChar(line[2])) {
    return "does not start with a three-character code";
  }
  // Set before the remaining checks, so that a line refused by one of them still carries its code
  // and lookupObservatory can find it among the malformed.
  entry.code = std::string(line.substr(0, 3));
  if (line.size() > kMaxObservatoryLine) return "line longer than 256 characters";
  if (line.size() > 3 && line[3] != ' ') return "no space after the code";
  // Counted from 0, the longitude takes columns 4 to 12, rho cos phi 13 to 20, rho sin phi 21 to
  // 29, and the name the rest.
  const std::string_view lon = field(line, 4, 9), cos = field(line, 13, 8), sin = field(line, 21, 9);
  // The name as it may be shown: entities decoded, then nothing a terminal acts on.
  entry.name = printableText(decodeName(trim(field(line, 30, std::string_view::npos))));
  // Three blank fields are a valid entry without a fixed site; one or two blank are an error,
  // since a position needs all three.
  const int blanks = static_cast<int>(isBlank(lon)) + static_cast<int>(isBlank(cos)) + static_cast<int>(isBlank(sin));
  if (blanks == 3) {
    entry.hasCoordinates = false;
    return {};
  }
  if (blanks != 0) return "coordinates partly blank";
  const auto l = number(lon), c = number(cos), s = number(sin);
  if (!l) return "longitude \"" + quotedText(trim(lon), 9) + "\" is not a number";
  if (!c) return "rho cos phi \"" + quotedText(trim(cos), 8) + "\" is not a number";
  if (!s) return "rho sin phi \"" + quotedText(trim(sin), 9) + "\" is not a number";
  if (*l < 0.0 || *l > 360.0) return "longitude outside 0..360";
  if (*c < 0.0 || *c > 1.1) return "rho cos phi outside 0..1.1";
  if (*s < -1.1 || *s > 1.1) return "rho sin phi outside -1.1..1.1";
  // The distance from the Earth's centre in equatorial radii. One percent is some 64 km, so this
  // only catches gross errors and the height test below does the finer work.
  const double rho = std::hypot(*c, *s);
  if (rho < 0.99 || rho > 1.01) return "parallax constants not on the Earth's surface";
  // A typed site's heights, widened by what the constants' rounding leaves
  // open: up to some 4 km for three decimals, 4 m for six. The list's older
  // lines give three, so that Rayleigh (002) comes out 3 km high.
  const double height = siteFromParallaxConstants(*l, *c, *s, {}, {}).heightM;
  // Each constant's rounding moves the site along the radius by its error times that constant, as
  // rho is close to 1. For "1.000" and "0.000" this is 6378137 * 0.0005, about 3189 m, added at
  // both ends of the height range.
  const double open = kWgs84EquatorialRadiusM * (*c * halfLastDecimal(cos) + std::fabs(*s) * halfLastDecimal(sin));
  if (height < kLowestSiteM - open || height > kHighestSiteM + open) {
    return "site height " + std::to_string(std::lround(height)) + " m outside -500 m .. 10000 m";
  }
  entry.hasCoordinates = true;
  entry.longitudeEastDeg = *l;
  entry.rhoCosPhi = *c;
  entry.rhoSinPhi = *s;
  return {};
}

}  // namespace

ObservatoryList parseObservatoryCodes(std::string_view text) {
  ObservatoryList list;
  if (text.size() > kMaxObservatoryText) {
    list.error = "observatory list larger than 8 MiB";
    return list;
  }
  text = withoutByteOrderMark(text);
  std::size_t begin = 0, end = text.size();
  // Without a pre element the whole text is the table. A tag that is not closed by '>' puts begin
  // at the end, so no line is read and the list ends in the error for an empty one.
  const auto pre = findTag(text, "<pre", 0);
  if (pre != std::string_view::npos) {
    const auto close = text.find('>', pre);
    begin = close == std::string_view::npos ? text.size() : close + 1;
    const auto endPre = findTag(text, "</pre", begin);
    end = endPre == std::string_view::npos ? text.size() : endPre;
  }
  // The lines before the one the table starts on.
  std::size_t lineNumber = 1;
  for (std::size_t pos = 0; pos < begin; ++lineNumber) {
    pos = lineAt(text, pos).next;
    if (pos > begin) break;
  }
  // Cut at the end only, so that pos remains an offset into the full text and the last line stops
  // before the closing tag.
  const std::string_view table = text.substr(0, end);

  std::unordered_map<std::string, std::size_t> firstLine;
  std::size_t pos = begin;
  while (pos < end) {
    const TextLine read = lineAt(table, pos);
    const std::string_view line = read.text;
    const std::size_t number = lineNumber;
    pos = read.next;
    ++lineNumber;
    // Skipping the column heading loses no entry: a code must be followed by a space, and here the
    // fourth character is 'e'.
    if (isBlank(line) || line.substr(0, 4) == "Code") continue;
    // Reached only when another line follows a full list. Everything read so far is dropped, so a
    // caller does not get a truncated list.
    if (list.entries.size() >= kMaxObservatoryEntries) {
      list.error = "observatory list longer than 100000 entries";
      list.entries.clear();
      list.malformed.clear();
      return list;
    }
    ObservatoryEntry entry;
    entry.lineNumber = number;
    std::string reason = parseLine(line, entry);
    if (reason.empty()) {
      // The first valid line of a code wins and a later one is reported as malformed with the
      // first one's number. A line that failed to parse does not claim its code, so a good line
      // after it is still accepted.
      const auto [it, inserted] = firstLine.emplace(entry.code, number);
      if (!inserted) reason = "code already listed on line " + std::to_string(it->second);
    }
    if (reason.empty()) {
      list.entries.push_back(std::move(entry));
    } else if (list.malformed.size() < kMaxMalformedKept) {
      list.malformed.push_back({number, entry.code, reason});
    }
  }
  // A text of which no line is an observatory's is not the list.
  if (list.entries.empty()) {
    list.error = "no observatory lines in the text";
    // The first rejected line goes into the error as a hint to what the text is, and the malformed
    // lines are then cleared, leaving the error as the only result.
    if (!list.malformed.empty()) {
      const MalformedObservatoryLine& first = list.malformed.front();
      list.error += " (line " + std::to_string(first.lineNumber) + ": " + first.reason + ")";
      list.malformed.clear();
    }
  }
  return list;
}

Site siteFromParallaxConstants(double longitudeEastDeg, double rhoCosPhi, double rhoSinPhi, std::string code,
                               std::string name) {
  const double lon = longitudeEastDeg * kDegree;
  // Geocentric coordinates in metres. eraGc2gd turns them into geodetic latitude and height on the
  // same ellipsoid the radius belongs to, and gives the longitude between -pi and pi: 254 degrees
  // east comes back as -1.850 rad, 106 degrees west.
  double xyz[3] = {kWgs84EquatorialRadiusM * rhoCosPhi * std::cos(lon),
                   kWgs84EquatorialRadiusM * rhoCosPhi * std::sin(lon), kWgs84EquatorialRadiusM * rhoSinPhi};
  Site site;
  eraGc2gd(ERFA_WGS84, xyz, &site.longitudeEastRad, &site.latitudeRad, &site.heightM);
  site.code = std::move(code);
  site.name = std::move(name);
  return site;
}

ObservatoryLookup lookupObservatory(const ObservatoryList& list, std::string_view code) {
  ObservatoryLookup result;
  const std::string shown = quotedText(code, 3);
  for (const auto& entry : list.entries) {
    // The comparison is exact, so the case of the letters counts.
    if (entry.code != code) continue;
    if (!entry.hasCoordinates) {
      result.status = ObservatoryStatus::noCoordinates;
      result.message = "observatory " + entry.code + " (" + quotedText(entry.name, 60) +
                       ") has no fixed site: space-based or roving";
      return result;
    }
    result.status = ObservatoryStatus::found;
    result.site = siteFromParallaxConstants(entry.longitudeEastDeg, entry.rhoCosPhi, entry.rhoSinPhi, entry.code,
                                            entry.name);
    return result;
  }
  // Reached only when no entry has the code, so a rejected duplicate does not hide the valid line
  // before it.
  for (const auto& bad : list.malformed) {
    if (bad.code != code) continue;
    result.status = ObservatoryStatus::malformedLine;
    result.message = "observatory " + shown + ": line " + std::to_string(bad.lineNumber) +
                     " of the list is malformed: " + bad.reason;
    return result;
  }
  result.status = ObservatoryStatus::unknownCode;
  result.message = "observatory code \"" + shown + "\" is not in the list";
  return result;
}

// The count takes in codes without coordinates, but a list made up of those alone is still a
// problem, as no site could come from it. An error from the parser is reported first; with
// neither, problem is left as constructed.
ObservatoryListCheck checkObservatoryList(std::string_view text) {
  const ObservatoryList list = parseObservatoryCodes(text);
  ObservatoryListCheck check;
  check.codes = list.entries.size();
  bool located = false;
  for (const ObservatoryEntry& entry : list.entries) located = located || entry.hasCoordinates;
  if (!list.error.empty()) {
    check.problem = "not a list of observatory codes: " + list.error;
  } else if (!located) {
    check.problem = "not a list of observatory codes: no code with coordinates";
    if (!list.malformed.empty()) {
      const MalformedObservatoryLine& first = list.malformed.front();
      *check.problem += " (line " + std::to_string(first.lineNumber) + ": " + first.reason + ")";
    }
  }
  return check;
}

}  // namespace cometpos

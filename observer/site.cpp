/*
 * Reads a typed site in one pass that stops at the first fault and reports it. parseSiteText trims
 * the text, settles the three-character code case, and otherwise splits at commas. Latitude and
 * longitude go through angle, which strips a hemisphere letter before calling decimal; height goes
 * to decimal directly. Range checks are made in degrees and metres, and conversion to radians
 * comes last. The helpers pass views into the caller's text, so nothing is copied until a result
 * or message is built.
 */
#include "observer/site.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

#include "text/printable.h"

namespace cometpos {
namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;
constexpr std::size_t kMaxSiteText = 200;

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

// The cast matters where char is signed: isalnum is undefined for negative values other than EOF.
bool isCodeChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// A plain finite decimal number: optional sign, digits, point, exponent.
std::optional<double> decimal(std::string_view s) {
  // std::from_chars does not accept a leading plus, so one is removed here.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || s.size() > 32) return std::nullopt;
  if (s.front() == '+') return std::nullopt;
  // Restricting the characters keeps out "inf" and "nan", which std::from_chars would otherwise
  // read as numbers.
  for (char c : s) {
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == 'e' || c == 'E' || c == '+')) {
      return std::nullopt;
    }
  }
  double value = 0.0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  // The end test refuses text read only in part, such as "1.2.3", where reading stops after 1.2;
  // "1e999" fails as out of range.
  if (error != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Either degrees is set, or error holds the complete message.
struct Angle {
  std::optional<double> degrees;
  std::string error;
};

// An angle in degrees, signed or with one of the two hemisphere letters.
Angle angle(std::string_view field, const char* what, char positive, char negative) {
  std::string_view number = field;
  double sign = 1.0;
  bool lettered = false;
  const auto isNumberEnd = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == ' '; };
  // A final letter counts as a hemisphere only after a digit, point or space: "33.93S" becomes
  // -33.93, while "12abc" goes whole to decimal and is refused as not a number.
  if (number.size() >= 2 && std::isalpha(static_cast<unsigned char>(number.back())) &&
      isNumberEnd(number[number.size() - 2])) {
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(number.back())));
    if (letter != positive && letter != negative) {
      return {std::nullopt, std::string("site ") + what + " \"" + quotedText(field, 32) + "\" takes " + positive +
                                " or " + negative};
    }
    sign = letter == positive ? 1.0 : -1.0;
    lettered = true;
    number = trim(number.substr(0, number.size() - 1));
  }
  const auto value = decimal(number);
  if (!value) return {std::nullopt, std::string("site ") + what + " \"" + quotedText(field, 32) + "\" is not a number"};
  // decimal has refused an empty number by now, so front() is valid. "-33.93S" is refused rather
  // than read as a double negation.
  if (lettered && (number.front() == '-' || number.front() == '+')) {
    return {std::nullopt, std::string("site ") + what + " \"" + quotedText(field, 32) + "\" has both a sign and " +
                              positive + "/" + negative};
  }
  return {sign * *value, {}};
}

}  // namespace

std::variant<Site, ObservatoryCode, SiteTextError> parseSiteText(std::string_view text) {
  const std::string_view s = trim(text);
  if (s.empty()) return SiteTextError{"site: empty text"};
  if (s.size() > kMaxSiteText) return SiteTextError{"site: text longer than 200 characters"};
  // Three letters or digits are a code even when all are digits, so "568" is never read as a
  // number. "5,6" holds a comma and goes on to the fields.
  if (s.size() == 3 && isCodeChar(s[0]) && isCodeChar(s[1]) && isCodeChar(s[2])) {
    ObservatoryCode code{std::string(s)};
    for (char& c : code.code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return code;
  }
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (true) {
    const auto comma = s.find(',', start);
    // Empty fields are kept: "48,16," yields three, and the empty height is then refused instead
    // of defaulting to 0.
    fields.push_back(trim(s.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (fields.size() < 2 || fields.size() > 3) {
    return SiteTextError{"site \"" + quotedText(s, 40) +
                         "\" is neither LAT,LON[,HEIGHT] nor a three-character observatory code"};
  }
  const Angle latitude = angle(fields[0], "latitude", 'N', 'S');
  if (!latitude.degrees) return SiteTextError{latitude.error};
  if (std::fabs(*latitude.degrees) > 90.0) return SiteTextError{"site latitude beyond ±90°"};
  const Angle longitude = angle(fields[1], "longitude", 'E', 'W');
  if (!longitude.degrees) return SiteTextError{longitude.error};
  double east = *longitude.degrees;
  if (east < -180.0 || east > 360.0) return SiteTextError{"site longitude outside -180°..360°"};
  // 200 becomes -160 and 360 becomes 0, while 180 and -180 both stay as they are.
  if (east > 180.0) east -= 360.0;
  double height = 0.0;
  if (fields.size() == 3) {
    const auto h = decimal(fields[2]);
    if (!h) return SiteTextError{"site height \"" + quotedText(fields[2], 32) + "\" is not a number of metres"};
    if (*h < kLowestSiteM || *h > kHighestSiteM) return SiteTextError{"site height outside -500 m .. 10000 m"};
    height = *h;
  }
  Site site;
  site.latitudeRad = *latitude.degrees * kDegree;
  site.longitudeEastRad = east * kDegree;
  site.heightM = height;
  return site;
}

}  // namespace cometpos

// Reduces the sky data files of skydata/data to one C++ source of compact
// tables, compiled into cometpos_skydata:
//
//   skydata_generate BSC5 LINES_JSON LABELS_JSON BOUNDARIES NAMES MAG_LIMIT OUT.cpp
//
// The inputs are third-party text and are read as untrusted: every file has a
// size bound, every line a length bound, every number a range check, the JSON
// reader a depth and element bound, and a file that does not parse stops the
// build with a message naming the file and line (nothing is written then).
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kMaxFileBytes = 8u << 20;
constexpr std::size_t kMaxLineBytes = 512;

struct InputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string readBounded(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw InputError(path + ": cannot open");
  std::string text;
  char buffer[65536];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxFileBytes) throw InputError(path + ": larger than the bound");
  }
  return text;
}

std::vector<std::string_view> splitLines(std::string_view text, const std::string& path) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > kMaxLineBytes) {
      throw InputError(path + ":" + std::to_string(lines.size() + 1) + ": line too long");
    }
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A decimal number filling the whole (trimmed) field, or nothing.
std::optional<double> parseNumber(std::string_view field) {
  field = trim(field);
  if (!field.empty() && field.front() == '+') field.remove_prefix(1);
  if (field.empty()) return std::nullopt;
  double value = 0;
  const auto [ptr, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (ec != std::errc() || ptr != field.data() + field.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// 1-based inclusive columns, as catalogue descriptions give them.
std::string_view columns(std::string_view line, std::size_t first, std::size_t last) {
  if (line.size() < first) return {};
  return line.substr(first - 1, std::min(last, line.size()) - first + 1);
}

bool isAbbreviation(std::string_view s) {
  if (s.size() != 3 || !std::isupper(static_cast<unsigned char>(s[0]))) return false;
  for (char c : s) {
    if (!std::isalpha(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// Printable text: valid UTF-8 without control characters, quotes or
// backslashes (it goes into a C++ string literal).
bool isPrintableText(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto lead = static_cast<unsigned char>(s[i]);
    if (lead < 0x80) {
      if (lead < 0x20 || lead == 0x7f || lead == '"' || lead == '\\') return false;
      ++i;
      continue;
    }
    const std::size_t length = lead >= 0xc2 && lead <= 0xdf ? 2 : lead >= 0xe0 && lead <= 0xef ? 3
                               : lead >= 0xf0 && lead <= 0xf4 ? 4 : 0;
    if (length == 0 || i + length > s.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xc0u) != 0x80u) return false;
    }
    i += length;
  }
  return true;
}

// A C++ string literal of printable text, bytes beyond ASCII as octal escapes.
std::string literal(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\%03o", byte);
      out += escape;
    }
  }
  return out + "\"";
}

std::string number(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// ---------------------------------------------------------------- catalogues

struct Star {
  int hr;
  double ra, dec, v;
};

// Yale Bright Star Catalogue, 5th ed. (CDS V/50), fixed columns: HR 1-4,
// RA J2000 76-77 h, 78-79 m, 80-83 s; Dec J2000 84 sign, 85-86 d, 87-88 m,
// 89-90 s; V 103-107. Entries without a J2000 place or magnitude (the few
// non-stellar objects the catalogue keeps as numbers) are skipped.
std::vector<Star> readStars(const std::string& path, double magLimit) {
  const std::string text = readBounded(path);
  const auto lines = splitLines(text, path);
  std::vector<Star> stars;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (trim(line).empty()) continue;
    const auto where = [&] { return path + ":" + std::to_string(i + 1) + ": "; };
    const auto hr = parseNumber(columns(line, 1, 4));
    if (!hr || *hr < 1 || *hr > 99999 || std::floor(*hr) != *hr) throw InputError(where() + "bad HR");
    const auto rh = parseNumber(columns(line, 76, 77));
    const auto rm = parseNumber(columns(line, 78, 79));
    const auto rs = parseNumber(columns(line, 80, 83));
    const std::string_view sign = columns(line, 84, 84);
    const auto dd = parseNumber(columns(line, 85, 86));
    const auto dm = parseNumber(columns(line, 87, 88));
    const auto ds = parseNumber(columns(line, 89, 90));
    const auto v = parseNumber(columns(line, 103, 107));
    if (!rh || !rm || !rs || !dd || !dm || !ds || !v) continue;
    if (*rh < 0 || *rh >= 24 || *rm < 0 || *rm >= 60 || *rs < 0 || *rs >= 60 || *dd < 0 ||
        *dd > 90 || *dm < 0 || *dm >= 60 || *ds < 0 || *ds >= 60 || (sign != "+" && sign != "-") ||
        *v < -2 || *v > 16) {
      throw InputError(where() + "place or magnitude out of range");
    }
    if (*v > magLimit) continue;
    const double ra = 15.0 * (*rh + *rm / 60.0 + *rs / 3600.0);
    double dec = *dd + *dm / 60.0 + *ds / 3600.0;
    if (dec > 90) throw InputError(where() + "declination beyond the pole");
    if (sign == "-") dec = -dec;
    stars.push_back({static_cast<int>(*hr), ra, dec, *v});
  }
  if (stars.size() < 1000) throw InputError(path + ": too few stars");
  return stars;
}

struct Boundary {
  double raLow, raHigh, decLow;
  std::string abbreviation;
};

// Roman (1987), CDS VI/42: RA low (h), RA high (h), Dec low (deg) and the
// constellation, in the file's order (the order of the search). '#' lines are
// comments.
std::vector<Boundary> readBoundaries(const std::string& path) {
  const std::string text = readBounded(path);
  const auto lines = splitLines(text, path);
  std::vector<Boundary> result;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = trim(lines[i]);
    if (line.empty() || line.front() == '#') continue;
    const auto where = [&] { return path + ":" + std::to_string(i + 1) + ": "; };
    std::istringstream fields{std::string(line)};
    std::string a, b, c, abbreviation, extra;
    if (!(fields >> a >> b >> c >> abbreviation) || (fields >> extra)) {
      throw InputError(where() + "expected four fields");
    }
    const auto raLow = parseNumber(a), raHigh = parseNumber(b), decLow = parseNumber(c);
    if (!raLow || !raHigh || !decLow || *raLow < 0 || *raHigh > 24 || *raLow >= *raHigh ||
        *decLow < -90 || *decLow > 90 || !isAbbreviation(abbreviation)) {
      throw InputError(where() + "field out of range");
    }
    result.push_back({*raLow, *raHigh, *decLow, abbreviation});
  }
  if (result.empty() || result.back().decLow != -90 || result.back().raLow != 0 ||
      result.back().raHigh != 24) {
    throw InputError(path + ": the table does not end with the whole sky south of -90");
  }
  return result;
}

std::map<std::string, std::string> readNames(const std::string& path) {
  const std::string text = readBounded(path);
  const auto lines = splitLines(text, path);
  std::map<std::string, std::string> names;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = trim(lines[i]);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t space = line.find(' ');
    const std::string_view abbreviation = line.substr(0, std::min(space, line.size()));
    const std::string_view name =
        space == std::string_view::npos ? std::string_view{} : trim(line.substr(space));
    if (!isAbbreviation(abbreviation) || name.empty() || name.size() > 40 || !isPrintableText(name)) {
      throw InputError(path + ":" + std::to_string(i + 1) + ": bad name line");
    }
    names[std::string(abbreviation)] = std::string(name);
  }
  if (names.size() != 88) throw InputError(path + ": expected 88 constellations");
  return names;
}

// ---------------------------------------------------------------- JSON

struct Json {
  enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
  double number = 0;
  std::string string;
  std::vector<Json> items;
  std::vector<std::string> keys;  // an object's members: keys[i] names values[i]
  std::vector<Json> values;

  const Json* member(std::string_view key) const {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] == key) return &values[i];
    }
    return nullptr;
  }
};

// A strict JSON reader with bounds on nesting and on the number of values.
class JsonReader {
 public:
  JsonReader(std::string_view text, std::string path) : text_(text), path_(std::move(path)) {}

  Json document() {
    Json value = parseValue(0);
    skipSpace();
    if (pos_ != text_.size()) fail("text after the document");
    return value;
  }

 private:
  static constexpr int kMaxDepth = 32;
  static constexpr std::size_t kMaxValues = 2'000'000;

  [[noreturn]] void fail(const std::string& what) const {
    throw InputError(path_ + ": offset " + std::to_string(pos_) + ": " + what);
  }
  void skipSpace() {
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\n' || text_[pos_] == '\r' || text_[pos_] == '\t')) {
      ++pos_;
    }
  }
  bool consume(char c) {
    skipSpace();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  Json parseValue(int depth) {
    if (depth > kMaxDepth) fail("nested too deeply");
    if (++values_ > kMaxValues) fail("too many values");
    skipSpace();
    if (pos_ >= text_.size()) fail("unexpected end");
    Json value;
    const char c = text_[pos_];
    if (c == '{') {
      ++pos_;
      value.kind = Json::Kind::Object;
      if (consume('}')) return value;
      do {
        skipSpace();
        std::string key = parseString();
        if (!consume(':')) fail("expected ':'");
        value.keys.push_back(std::move(key));
        value.values.push_back(parseValue(depth + 1));
      } while (consume(','));
      if (!consume('}')) fail("expected '}'");
    } else if (c == '[') {
      ++pos_;
      value.kind = Json::Kind::Array;
      if (consume(']')) return value;
      do {
        value.items.push_back(parseValue(depth + 1));
      } while (consume(','));
      if (!consume(']')) fail("expected ']'");
    } else if (c == '"') {
      value.kind = Json::Kind::String;
      value.string = parseString();
    } else if (text_.substr(pos_, 4) == "true" || text_.substr(pos_, 4) == "null") {
      value.kind = text_[pos_] == 't' ? Json::Kind::Bool : Json::Kind::Null;
      pos_ += 4;
    } else if (text_.substr(pos_, 5) == "false") {
      value.kind = Json::Kind::Bool;
      pos_ += 5;
    } else {
      std::size_t end = pos_;
      while (end < text_.size() && end - pos_ < 40 &&
             (std::isdigit(static_cast<unsigned char>(text_[end])) || text_[end] == '-' ||
              text_[end] == '+' || text_[end] == '.' || text_[end] == 'e' || text_[end] == 'E')) {
        ++end;
      }
      const auto parsed = parseNumber(text_.substr(pos_, end - pos_));
      if (!parsed) fail("bad value");
      value.kind = Json::Kind::Number;
      value.number = *parsed;
      pos_ = end;
    }
    return value;
  }
  // Strings keep their escapes undecoded except \" and \\; the tables only
  // take plain ASCII names from them.
  std::string parseString() {
    if (pos_ >= text_.size() || text_[pos_] != '"') fail("expected a string");
    ++pos_;
    std::string s;
    while (true) {
      if (pos_ >= text_.size()) fail("unterminated string");
      const char c = text_[pos_++];
      if (c == '"') break;
      if (static_cast<unsigned char>(c) < 0x20) fail("control character in a string");
      if (c == '\\') {
        if (pos_ >= text_.size()) fail("unterminated string");
        const char e = text_[pos_++];
        if (e == '"' || e == '\\' || e == '/') {
          s += e;
        } else {
          s += '\\';
          s += e;
        }
      } else {
        s += c;
      }
      if (s.size() > 4096) fail("string too long");
    }
    return s;
  }

  std::string_view text_;
  std::string path_;
  std::size_t pos_ = 0;
  std::size_t values_ = 0;
};

Json readJson(const std::string& path) {
  const std::string text = readBounded(path);
  return JsonReader(text, path).document();
}

const Json& require(const Json* value, Json::Kind kind, const std::string& path, const char* what) {
  if (value == nullptr || value->kind != kind) throw InputError(path + ": expected " + what);
  return *value;
}

// d3-celestial: longitude (-180..180) is the RA in degrees, latitude the Dec.
std::pair<double, double> raDec(const Json& position, const std::string& path) {
  if (position.kind != Json::Kind::Array || position.items.size() != 2 ||
      position.items[0].kind != Json::Kind::Number || position.items[1].kind != Json::Kind::Number) {
    throw InputError(path + ": expected a [lon, lat] position");
  }
  double ra = position.items[0].number;
  const double dec = position.items[1].number;
  if (ra < -180 || ra > 360 || dec < -90 || dec > 90) throw InputError(path + ": position out of range");
  if (ra < 0) ra += 360;
  if (ra >= 360) ra -= 360;
  return {ra, dec};
}

struct Segment {
  double ra1, dec1, ra2, dec2;
};

std::vector<Segment> readLines(const std::string& path) {
  const Json doc = readJson(path);
  const Json& features = require(doc.member("features"), Json::Kind::Array, path, "features");
  std::vector<Segment> segments;
  for (const Json& feature : features.items) {
    const Json& geometry = require(feature.member("geometry"), Json::Kind::Object, path, "geometry");
    const Json& lines = require(geometry.member("coordinates"), Json::Kind::Array, path, "coordinates");
    for (const Json& line : lines.items) {
      if (line.kind != Json::Kind::Array) throw InputError(path + ": expected a line string");
      for (std::size_t i = 1; i < line.items.size(); ++i) {
        const auto [ra1, dec1] = raDec(line.items[i - 1], path);
        const auto [ra2, dec2] = raDec(line.items[i], path);
        segments.push_back({ra1, dec1, ra2, dec2});
      }
    }
  }
  if (segments.empty()) throw InputError(path + ": no lines");
  return segments;
}

struct Label {
  std::string abbreviation, name;
  double ra, dec;
};

std::vector<Label> readLabels(const std::string& path, const std::map<std::string, std::string>& names) {
  const Json doc = readJson(path);
  const Json& features = require(doc.member("features"), Json::Kind::Array, path, "features");
  std::vector<Label> labels;
  for (const Json& feature : features.items) {
    const std::string& id = require(feature.member("id"), Json::Kind::String, path, "id").string;
    const Json& properties = require(feature.member("properties"), Json::Kind::Object, path, "properties");
    const std::string& name = require(properties.member("name"), Json::Kind::String, path, "name").string;
    const Json& geometry = require(feature.member("geometry"), Json::Kind::Object, path, "geometry");
    const auto [ra, dec] = raDec(require(geometry.member("coordinates"), Json::Kind::Array, path, "coordinates"), path);
    if (!isAbbreviation(id) || names.count(id) == 0) throw InputError(path + ": unknown constellation " + id);
    // The label is d3-celestial's Latin name (it tells Serpens Caput from
    // Cauda); a name that is not printable text falls back to the IAU list.
    const bool usable = !name.empty() && name.size() <= 40 && isPrintableText(name);
    labels.push_back({id, usable ? name : names.at(id), ra, dec});
  }
  return labels;
}

void write(const std::string& path, const std::vector<Star>& stars, const std::vector<Segment>& segments,
           const std::vector<Label>& labels, const std::vector<Boundary>& boundaries,
           const std::map<std::string, std::string>& names) {
  std::ostringstream out;
  out << "// Generated by skydata_generate from skydata/data: do not edit.\n"
         "#include \"skydata/sky_catalogue.h\"\n\n"
         "namespace cometpos::sky {\nnamespace {\n\n"
         "constexpr CatalogueStar kStars[] = {\n";
  for (const Star& s : stars) {
    out << "{" << s.hr << "," << number(s.ra) << "," << number(s.dec) << "," << number(s.v) << "},\n";
  }
  out << "};\n\nconstexpr ConstellationSegment kSegments[] = {\n";
  for (const Segment& s : segments) {
    out << "{" << number(s.ra1) << "," << number(s.dec1) << "," << number(s.ra2) << "," << number(s.dec2)
        << "},\n";
  }
  out << "};\n\nconstexpr ConstellationLabel kLabels[] = {\n";
  for (const Label& l : labels) {
    out << "{" << literal(l.abbreviation) << "," << literal(l.name) << "," << number(l.ra) << "," << number(l.dec)
        << "},\n";
  }
  out << "};\n\nconstexpr BoundaryZone kBoundaries[] = {\n";
  for (const Boundary& b : boundaries) {
    out << "{" << number(b.raLow) << "," << number(b.raHigh) << "," << number(b.decLow) << ",\""
        << b.abbreviation << "\"},\n";
  }
  out << "};\n\nconstexpr ConstellationName kNames[] = {\n";
  for (const auto& [abbreviation, name] : names) {
    out << "{" << literal(abbreviation) << "," << literal(name) << "},\n";
  }
  out << "};\n\n}  // namespace\n\n"
         "std::span<const CatalogueStar> brightStars() { return kStars; }\n"
         "std::span<const ConstellationSegment> constellationLines() { return kSegments; }\n"
         "std::span<const ConstellationLabel> constellationLabels() { return kLabels; }\n"
         "std::span<const BoundaryZone> constellationBoundaries() { return kBoundaries; }\n"
         "std::span<const ConstellationName> constellationNames() { return kNames; }\n\n"
         "}  // namespace cometpos::sky\n";
  const std::string text = out.str();
  const std::string temporary = path + ".tmp";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file << text;
    if (!file) throw InputError(temporary + ": cannot write");
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) throw InputError(path + ": cannot write");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 8) {
    std::fputs("usage: skydata_generate BSC5 LINES_JSON LABELS_JSON BOUNDARIES NAMES MAG_LIMIT OUT.cpp\n",
               stderr);
    return 2;
  }
  try {
    const auto magLimit = parseNumber(argv[6]);
    if (!magLimit || *magLimit < 0 || *magLimit > 10) throw InputError("bad magnitude limit");
    const auto names = readNames(argv[5]);
    const auto stars = readStars(argv[1], *magLimit);
    const auto segments = readLines(argv[2]);
    const auto labels = readLabels(argv[3], names);
    const auto boundaries = readBoundaries(argv[4]);
    for (const Boundary& b : boundaries) {
      if (names.count(b.abbreviation) == 0) throw InputError(std::string(argv[4]) + ": unknown " + b.abbreviation);
    }
    write(argv[7], stars, segments, labels, boundaries, names);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "skydata_generate: %s\n", e.what());
    return 1;
  }
  return 0;
}

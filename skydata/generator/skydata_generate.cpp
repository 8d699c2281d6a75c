// Reduces the sky data files of skydata/data to C++ sources of compact
// tables, compiled into cometpos_skydata:
//
//   skydata_generate naked-eye BSC5 LINES_JSON LABELS_JSON BOUNDARIES NAMES MAG_LIMIT OUT.cpp
//   skydata_generate telescopic STARS_JSON STARNAMES_JSON DSOS_JSON MILKYWAY_JSON NAMES MAG_LIMIT OUT.cpp
//
// The first writes the Bright Star Catalogue and the constellations
// (skydata/sky_catalogue.h), the second the Hipparcos stars to MAG_LIMIT with
// their names, the deep-sky objects and the Milky Way (skydata/
// telescopic_catalogue.h, skydata/telescopic_tables.h). It reads, checks and
// writes the data only: the order the stars and objects are stored in, and
// the cap around each ring of the Milky Way, are the region index's
// (skydata/region_index.h), which the region query reads them by.
//
// The inputs are third-party text and are read as untrusted: every file has a
// size bound, every line a length bound (input_text.h), every number a range
// check, the JSON reader a depth and element bound (json_reader.h), and a
// file that does not parse stops the build with a message naming the file
// and line (nothing is written then).
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "json_reader.h"
#include "input_text.h"
#include "skydata/region_index.h"
#include "skydata/telescopic_tables.h"

namespace {

using namespace skydata_generator;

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

Json readJson(const std::string& path) {
  const std::string text = readBounded(path);
  return JsonReader(text, path).document();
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

std::string nakedEyeSource(const std::vector<Star>& stars, const std::vector<Segment>& segments,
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
  return out.str();
}

// ---------------------------------------------------------------- telescopic catalogues

namespace tables = cometpos::sky::tables;
namespace region_index = cometpos::sky::region_index;


const Json& member(const Json& object, const char* key, Json::Kind kind, const std::string& where) {
  return require(object.member(key), kind, where, key);
}

std::string featureWhere(const std::string& path, std::size_t index) {
  return path + ": feature " + std::to_string(index + 1);
}

void readFeatures(const std::string& path, std::size_t maxBytes, const std::function<void(const Json&, const std::string&)>& visit) {
  const std::string text = readBounded(path, maxBytes);
  std::size_t index = 0;
  JsonReader(text, path).eachFeature([&](const Json& feature) {
    const std::string where = featureWhere(path, index++);
    if (feature.kind != Json::Kind::Object) throw InputError(where + ": expected a feature object");
    visit(feature, where);
  });
}

std::pair<double, double> pointPlace(const Json& feature, const std::string& where) {
  const Json& geometry = member(feature, "geometry", Json::Kind::Object, where);
  return raDec(member(geometry, "coordinates", Json::Kind::Array, where), where);
}

struct HipStar {
  std::int32_t hip, ra, dec;  // 1e-4 deg
  std::int16_t mag;           // 0.01 mag
  std::uint32_t cell = 0;
};

constexpr int kMaxHip = 120416;  // the Hipparcos catalogue's last number

// d3-celestial's stars.14.json (XHIP): id the HIP number, properties.mag V,
// the place to 1e-4 deg; the stars to magLimit are kept.
std::vector<HipStar> readHipparcos(const std::string& path, double magLimit) {
  std::vector<HipStar> stars;
  std::set<int> seen;
  readFeatures(path, kMaxStarFileBytes, [&](const Json& feature, const std::string& where) {
    const double hip = member(feature, "id", Json::Kind::Number, where).number;
    if (hip < 1 || hip > kMaxHip || std::floor(hip) != hip) throw InputError(where + ": bad HIP number");
    const Json& properties = member(feature, "properties", Json::Kind::Object, where);
    const double mag = member(properties, "mag", Json::Kind::Number, where).number;
    if (mag < -2 || mag > 20) throw InputError(where + ": magnitude out of range");
    const auto [ra, dec] = pointPlace(feature, where);
    if (!seen.insert(static_cast<int>(hip)).second) throw InputError(where + ": HIP " + number(hip) + " twice");
    if (mag > magLimit) return;
    const auto [raE4, decE4] = region_index::scaledPlace(ra, dec, 1e4);
    stars.push_back({static_cast<std::int32_t>(hip), raE4, decE4, static_cast<std::int16_t>(std::lround(mag * 100))});
  });
  if (stars.size() < 1000) throw InputError(path + ": too few stars");
  return stars;
}

struct NameEntry {
  int hip;
  std::string proper, bayer, flamsteed, constellation;
};

// A Bayer letter as a chart writes it: one Greek small letter (UTF-8) or
// one Latin letter, then at most two digits of a component ("π1", "A2").
bool isBayer(std::string_view s) {
  std::size_t letter = 0;
  if (s.size() >= 2 && ((static_cast<unsigned char>(s[0]) == 0xce && static_cast<unsigned char>(s[1]) >= 0xb1 &&
                         static_cast<unsigned char>(s[1]) <= 0xbf) ||
                        (static_cast<unsigned char>(s[0]) == 0xcf && static_cast<unsigned char>(s[1]) >= 0x80 &&
                         static_cast<unsigned char>(s[1]) <= 0x89))) {
    letter = 2;
  } else if (!s.empty() && std::isalpha(static_cast<unsigned char>(s[0]))) {
    letter = 1;
  } else {
    return false;
  }
  const std::string_view digits = s.substr(letter);
  return digits.size() <= 2 &&
         std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

bool isFlamsteed(std::string_view s) {
  return !s.empty() && s.size() <= 3 && s[0] != '0' &&
         std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// d3-celestial's starnames.json: an object keyed by HIP number, each entry
// with name, bayer, flam and c (constellation) among others. Only the stars
// of the table are kept, with what a chart labels. A Bayer letter or a
// Flamsteed number that is not one ("undefined3") is left out, and so are
// both when the constellation is not an IAU abbreviation.
std::vector<NameEntry> readStarNames(const std::string& path, const std::set<int>& tableHips,
                                     const std::map<std::string, std::string>& constellations) {
  const std::string text = readBounded(path);
  std::vector<NameEntry> entries;
  std::set<int> seen;
  JsonReader(text, path).eachMember([&](const std::string& key, const Json& value) {
    const std::string where = path + ": HIP " + key.substr(0, 16);
    const auto hip = parseNumber(key);
    if (!hip || *hip < 1 || *hip > kMaxHip || std::floor(*hip) != *hip || key.front() == '0') {
      throw InputError(where + ": bad HIP number");
    }
    if (!seen.insert(static_cast<int>(*hip)).second) throw InputError(where + ": twice");
    if (value.kind != Json::Kind::Object) throw InputError(where + ": expected an object");
    const auto field = [&](const char* name) -> std::string {
      const Json* v = value.member(name);
      if (v == nullptr) return {};
      if (v->kind != Json::Kind::String || v->string.size() > 64 || !isPrintableText(v->string)) {
        throw InputError(where + ": bad " + name);
      }
      return v->string;
    };
    NameEntry entry{static_cast<int>(*hip), field("name"), field("bayer"), field("flam"), field("c")};
    if (!isBayer(entry.bayer)) entry.bayer.clear();
    if (!isFlamsteed(entry.flamsteed)) entry.flamsteed.clear();
    if (constellations.count(entry.constellation) == 0) {
      entry.bayer.clear();
      entry.flamsteed.clear();
      entry.constellation.clear();
    }
    if (entry.proper.empty() && entry.bayer.empty() && entry.flamsteed.empty()) return;
    if (tableHips.count(entry.hip) == 0) return;
    entries.push_back(std::move(entry));
  });
  std::sort(entries.begin(), entries.end(), [](const NameEntry& a, const NameEntry& b) { return a.hip < b.hip; });
  if (entries.size() < 100) throw InputError(path + ": too few names");
  return entries;
}

struct Dso {
  std::string designation, id;
  int type;
  bool hasMagnitude;
  float magnitude, major, minor;
  std::int32_t ra, dec;  // 1e-6 deg
  std::uint32_t cell = 0;
};

// A size "MAJxMIN" or "D" in arc-minutes, or "" for none.
std::optional<std::pair<float, float>> parseSize(std::string_view text) {
  if (text.empty()) return std::pair{0.0f, 0.0f};
  const std::size_t x = text.find('x');
  const auto major = parseNumber(text.substr(0, x));
  const auto minor = x == std::string_view::npos ? major : parseNumber(text.substr(x + 1));
  if (!major || !minor || *major <= 0 || *major > 10000 || *minor <= 0 || *minor > 10000) return std::nullopt;
  return std::pair{static_cast<float>(*major), static_cast<float>(*minor)};
}

// Printable ASCII, as every designation of the data is.
bool isDesignation(std::string_view s) {
  return !s.empty() && s.size() <= 32 && std::all_of(s.begin(), s.end(), [](char c) {
           return c >= 0x20 && c < 0x7f && c != '"' && c != '\\';
         });
}

// Two objects of dsos.14.json whose declination is beyond the pole (255 and
// 120 degrees): they are left out; any other bad place stops the build.
constexpr std::string_view kDsosWithoutPlace[] = {"SNR G 263.9-03.0", "SNR G 266.2-01.2"};

// Whether a galaxy's magnitude cannot be its own: brighter than 8 yet in
// neither the Messier, the NGC nor the IC lists (by designation or
// identifier), where every galaxy that bright is; the Large Magellanic
// Cloud, written by its name, is the one such galaxy of the sky. SAC gives
// PGC 2831485 magnitude 6.6, LDN 528 3.0.
bool implausibleGalaxy(const Dso& d) {
  const bool galaxy = d.type <= 5;  // g, s, s0, e, i, sd (tables::kDsoTypeCodes)
  const auto listed = [](const std::string& name) {
    return name.rfind("M ", 0) == 0 || name.rfind("NGC ", 0) == 0 || name.rfind("IC ", 0) == 0;
  };
  return galaxy && d.hasMagnitude && d.magnitude < 8 && !listed(d.designation) && !listed(d.id) &&
         d.designation != "LMC";
}

// d3-celestial's dsos.14.json (SAC 8.1): id, properties.desig, type, mag as
// text ("999" for none), dim "MAJxMIN" in arc-minutes. Galaxies whose
// magnitude cannot be (implausibleGalaxy) are left out, and named on
// standard output as the build's report.
std::vector<Dso> readDsos(const std::string& path) {
  std::vector<Dso> dsos;
  std::vector<std::string> leftOut;
  readFeatures(path, kMaxFileBytes, [&](const Json& feature, const std::string& where) {
    const std::string& id = member(feature, "id", Json::Kind::String, where).string;
    const Json& properties = member(feature, "properties", Json::Kind::Object, where);
    const std::string& designation = member(properties, "desig", Json::Kind::String, where).string;
    if (!isDesignation(id) || !isDesignation(designation)) throw InputError(where + ": bad designation");
    const std::string& code = member(properties, "type", Json::Kind::String, where).string;
    const auto type = std::find(std::begin(tables::kDsoTypeCodes), std::end(tables::kDsoTypeCodes), code);
    if (type == std::end(tables::kDsoTypeCodes)) throw InputError(where + ": unknown type \"" + code.substr(0, 8) + "\"");
    const Json* magValue = properties.member("mag");
    std::optional<double> mag;
    if (magValue != nullptr && magValue->kind == Json::Kind::Number) {
      mag = magValue->number;
    } else if (magValue != nullptr && magValue->kind == Json::Kind::String) {
      mag = parseNumber(magValue->string);
    }
    if (!mag || (*mag != 999 && (*mag < -2 || *mag > 25))) throw InputError(where + ": bad magnitude");
    const Json* dim = properties.member("dim");
    const auto size = dim == nullptr ? std::optional{std::pair{0.0f, 0.0f}}
                      : dim->kind == Json::Kind::String ? parseSize(dim->string) : std::nullopt;
    if (!size) throw InputError(where + ": bad size");
    if (std::find(std::begin(kDsosWithoutPlace), std::end(kDsosWithoutPlace), id) != std::end(kDsosWithoutPlace)) {
      return;
    }
    const auto [ra, dec] = pointPlace(feature, where);
    const auto [raE6, decE6] = region_index::scaledPlace(ra, dec, 1e6);
    Dso dso{designation, id == designation ? std::string() : id,
            static_cast<int>(type - std::begin(tables::kDsoTypeCodes)), *mag != 999,
            *mag != 999 ? static_cast<float>(*mag) : 0.0f, size->first, size->second, raE6, decE6};
    if (implausibleGalaxy(dso)) {
      leftOut.push_back(designation);
      return;
    }
    dsos.push_back(std::move(dso));
  });
  if (dsos.size() < 100) throw InputError(path + ": too few objects");
  std::printf("skydata_generate: %zu galaxies left out, brighter than 8 yet in neither the Messier, NGC nor IC lists:",
              leftOut.size());
  for (const std::string& name : leftOut) std::printf(" %s;", name.c_str());
  std::printf("\n");
  return dsos;
}

struct Ring {
  int level;
  std::vector<std::pair<double, double>> points;  // degrees, RA in [0, 360)
  double boundRa = 0, boundDec = 0, boundRadius = 0;  // radians
};

// d3-celestial's mw.json: features ol1 ... ol5, each a MultiPolygon whose
// polygons' rings are kept in order.
std::vector<Ring> readMilkyWay(const std::string& path) {
  std::vector<Ring> rings;
  readFeatures(path, kMaxFileBytes, [&](const Json& feature, const std::string& where) {
    const std::string& id = member(feature, "id", Json::Kind::String, where).string;
    if (id.size() != 3 || id.compare(0, 2, "ol") != 0 || id[2] < '1' || id[2] > '9') {
      throw InputError(where + ": expected an outline ol1 ... ol9");
    }
    const Json& geometry = member(feature, "geometry", Json::Kind::Object, where);
    if (member(geometry, "type", Json::Kind::String, where).string != "MultiPolygon") {
      throw InputError(where + ": expected a MultiPolygon");
    }
    for (const Json& polygon : member(geometry, "coordinates", Json::Kind::Array, where).items) {
      if (polygon.kind != Json::Kind::Array) throw InputError(where + ": expected a polygon");
      for (const Json& points : polygon.items) {
        if (points.kind != Json::Kind::Array || points.items.size() < 4) throw InputError(where + ": expected a ring");
        Ring ring{id[2] - '0', {}};
        for (const Json& point : points.items) ring.points.push_back(raDec(point, where));
        if (ring.points.front() != ring.points.back()) throw InputError(where + ": a ring that is not closed");
        const cometpos::sky::SkyCap cap = region_index::boundingCap(ring.points);
        ring.boundRa = cap.raJ2000Rad, ring.boundDec = cap.decJ2000Rad, ring.boundRadius = cap.radiusRad;
        rings.push_back(std::move(ring));
      }
    }
  });
  std::stable_sort(rings.begin(), rings.end(), [](const Ring& a, const Ring& b) { return a.level < b.level; });
  if (rings.empty()) throw InputError(path + ": no rings");
  return rings;
}

// Integers, twenty to a line.
template <class T>
void writeIntegers(std::ostringstream& out, const char* type, const char* name, const std::vector<T>& values) {
  out << "constexpr " << type << " " << name << "[] = {";
  for (std::size_t i = 0; i < values.size(); ++i) {
    out << (i % 20 == 0 ? "\n" : "") << static_cast<long long>(values[i]) << ",";
  }
  out << "\n};\n\n";
}

std::string telescopicSource(std::vector<HipStar> stars, const std::vector<NameEntry>& names, std::vector<Dso> dsos,
                             const std::vector<Ring>& rings) {
  // In the region index's order, the brightest first within a cell.
  const std::vector<std::uint32_t> first = region_index::zoneFirstCells();
  for (HipStar& s : stars) s.cell = region_index::cellOf(first, s.ra, s.dec, 10'000);
  const std::vector<std::uint32_t> starStarts =
      region_index::orderByCell(stars, first.back(), [](const HipStar& s) { return std::tuple(s.mag, s.hip); });
  for (Dso& d : dsos) d.cell = region_index::cellOf(first, d.ra, d.dec, 1'000'000);
  const std::vector<std::uint32_t> dsoStarts = region_index::orderByCell(dsos, first.back(), [](const Dso& d) {
    return std::tuple(!d.hasMagnitude, d.magnitude, d.designation, d.id);
  });

  std::ostringstream out;
  out << "// Generated by skydata_generate from skydata/data: do not edit.\n"
         "#include \"skydata/telescopic_catalogue.h\"\n"
         "#include \"skydata/telescopic_tables.h\"\n\n"
         "namespace cometpos::sky {\nnamespace {\n\n";
  writeIntegers(out, "std::uint32_t", "kZoneFirstCell", first);
  writeIntegers(out, "std::uint32_t", "kStarCellStart", starStarts);
  std::vector<std::int32_t> ra, dec, hip;
  std::vector<std::int16_t> mag;
  for (const HipStar& s : stars) {
    ra.push_back(s.ra);
    dec.push_back(s.dec);
    hip.push_back(s.hip);
    mag.push_back(s.mag);
  }
  writeIntegers(out, "std::int32_t", "kStarRaE4", ra);
  writeIntegers(out, "std::int32_t", "kStarDecE4", dec);
  writeIntegers(out, "std::int32_t", "kStarHip", hip);
  writeIntegers(out, "std::int16_t", "kStarMagE2", mag);

  writeIntegers(out, "std::uint32_t", "kDsoCellStart", dsoStarts);
  std::string text;
  out << "constexpr tables::PackedDso kDsos[] = {\n";
  for (const Dso& d : dsos) {
    out << "{" << text.size() << "," << d.designation.size() << "," << d.id.size() << "," << d.type << ","
        << (d.hasMagnitude ? 1 : 0) << "," << floatLiteral(d.magnitude) << "," << floatLiteral(d.major) << ","
        << floatLiteral(d.minor) << "," << d.ra << "," << d.dec << "},\n";
    text += d.designation + d.id;
  }
  out << "};\n\n";
  writeIntegers(out, "char", "kDsoText", std::vector<char>(text.begin(), text.end()));

  out << "constexpr StarName kStarNames[] = {\n";
  for (const NameEntry& n : names) {
    out << "{" << n.hip << "," << literal(n.proper) << "," << literal(n.bayer) << "," << literal(n.flamsteed) << ","
        << literal(n.constellation) << "},\n";
  }
  out << "};\n\nconstexpr SkyPoint kMilkyWayPoints[] = {\n";
  for (const Ring& r : rings) {
    for (const auto& [pointRa, pointDec] : r.points) out << "{" << number(pointRa) << "," << number(pointDec) << "},\n";
  }
  out << "};\n\nconstexpr MilkyWayRing kMilkyWay[] = {\n";
  std::size_t offset = 0;
  for (const Ring& r : rings) {
    out << "{" << r.level << ",{" << number(r.boundRa) << "," << number(r.boundDec) << "," << number(r.boundRadius)
        << "},std::span<const SkyPoint>(kMilkyWayPoints + " << offset << "," << r.points.size() << ")},\n";
    offset += r.points.size();
  }
  out << "};\n\n}  // namespace\n\n"
         "std::span<const StarName> starNames() { return kStarNames; }\n"
         "std::span<const MilkyWayRing> milkyWay() { return kMilkyWay; }\n\n"
         "namespace tables {\n"
         "std::span<const std::uint32_t> zoneFirstCell() { return kZoneFirstCell; }\n"
         "std::span<const std::uint32_t> starCellStart() { return kStarCellStart; }\n"
         "std::span<const std::int32_t> starRaE4() { return kStarRaE4; }\n"
         "std::span<const std::int32_t> starDecE4() { return kStarDecE4; }\n"
         "std::span<const std::int32_t> starHip() { return kStarHip; }\n"
         "std::span<const std::int16_t> starMagE2() { return kStarMagE2; }\n"
         "std::span<const std::uint32_t> dsoCellStart() { return kDsoCellStart; }\n"
         "std::span<const PackedDso> dsos() { return kDsos; }\n"
         "std::string_view dsoText() { return {kDsoText, sizeof kDsoText}; }\n"
         "}  // namespace tables\n\n"
         "}  // namespace cometpos::sky\n";
  return out.str();
}


}  // namespace

constexpr const char* kUsage =
    "usage: skydata_generate naked-eye BSC5 LINES_JSON LABELS_JSON BOUNDARIES NAMES MAG_LIMIT OUT.cpp\n"
    "       skydata_generate telescopic STARS_JSON STARNAMES_JSON DSOS_JSON MILKYWAY_JSON NAMES MAG_LIMIT OUT.cpp\n";

int main(int argc, char** argv) {
  const std::string_view command = argc > 1 ? argv[1] : "";
  if (argc != 9 || (command != "naked-eye" && command != "telescopic")) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  try {
    const auto magLimit = parseNumber(argv[7]);
    if (command == "naked-eye") {
      if (!magLimit || *magLimit < 0 || *magLimit > 10) throw InputError("bad magnitude limit");
      const auto names = readNames(argv[6]);
      const auto stars = readStars(argv[2], *magLimit);
      const auto segments = readLines(argv[3]);
      const auto labels = readLabels(argv[4], names);
      const auto boundaries = readBoundaries(argv[5]);
      for (const Boundary& b : boundaries) {
        if (names.count(b.abbreviation) == 0) throw InputError(std::string(argv[5]) + ": unknown " + b.abbreviation);
      }
      writeAtomically(argv[8], nakedEyeSource(stars, segments, labels, boundaries, names));
    } else {
      if (!magLimit || *magLimit < 0 || *magLimit > 14) throw InputError("bad magnitude limit");
      const auto constellations = readNames(argv[6]);
      const auto stars = readHipparcos(argv[2], *magLimit);
      std::set<int> hips;
      for (const HipStar& s : stars) hips.insert(s.hip);
      const auto names = readStarNames(argv[3], hips, constellations);
      const auto dsos = readDsos(argv[4]);
      const auto rings = readMilkyWay(argv[5]);
      writeAtomically(argv[8], telescopicSource(stars, names, dsos, rings));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "skydata_generate: %s\n", e.what());
    return 1;
  }
  return 0;
}

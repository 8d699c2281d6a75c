#include "export/export_formats.h"

#include <cmath>
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>

#include <erfam.h>

#include "calendar/civil_date.h"
#include "provenance/provenance.h"
#include "text/csv.h"
#include "text/number_format.h"

namespace cometpos {

namespace {

// An angle with the decimals, turned to 0 up to 360 degrees (one that
// rounds to 360 written as 0).
std::string angle(double degrees, int decimals) {
  double turned = std::fmod(degrees, 360.0);
  if (turned < 0.0) turned += 360.0;
  char text[kFixedTextSize];
  return std::string(text, formatAzimuth(turned, decimals, text));
}

// The text right-aligned in `width` columns.
std::string rightAligned(const std::string& text, std::size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// The value right-aligned in `width` columns with at most `decimals`
// decimals, fewer when it needs the room; empty when it does not fit.
std::string fixedInColumns(double value, int decimals, std::size_t width) {
  for (int d = decimals; d >= 0; --d) {
    std::string text = fixedText(value, d);
    if (!text.empty() && text.size() <= width) return std::string(width - text.size(), ' ') + text;
  }
  return {};
}

// A TT Julian date as a calendar date: the year, month and the day of the month with its fraction.
struct DayOfMonth {
  std::int64_t year = 0;
  int month = 1;
  double day = 1.0;
};

DayOfMonth dayOfMonth(TwoPartJd tt) {
  const double days = daysFromDayZero(tt);
  if (!(std::fabs(days) < 1e9)) return {1000000000, 1, 1.0};  // a year no layout holds
  const double whole = std::floor(days);
  const CivilDate date = civilFromDays(static_cast<std::int64_t>(whole));
  return {date.year, date.month, date.day + (days - whole)};
}

// The text's bytes outside printable ASCII as '?', cut to `limit` bytes,
// padded with blanks to `width` (0: not padded).
std::string asciiColumns(std::string_view text, std::size_t limit, std::size_t width) {
  std::string out;
  for (const char c : text.substr(0, std::min(text.size(), limit))) out += c >= ' ' && c <= '~' ? c : '?';
  if (out.size() < width) out.append(width - out.size(), ' ');
  return out;
}

// The name cut to at most `limit` bytes without splitting a UTF-8 character, padded to `limit`.
std::string nameColumns(std::string_view name, std::size_t limit) {
  std::size_t end = std::min(name.size(), limit);
  while (end > 0 && end < name.size() && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  std::string out(name.substr(0, end));
  out.append(limit - end, ' ');
  return out;
}

// The first twelve columns of the MPC's layout from the packed designation
// without blanks: a numbered comet's number and type in columns 1-5 and a
// fragment's letter in 12 ("0073P      b"), a provisional designation
// right-aligned to column 12 ("    CK23A030").
std::string packedColumns(std::string_view packed) {
  const std::string text = asciiColumns(packed, 12, 0);
  const bool numbered = text.size() >= 5 && std::isdigit(static_cast<unsigned char>(text[0])) &&
                        std::isdigit(static_cast<unsigned char>(text[3])) &&
                        std::isalpha(static_cast<unsigned char>(text[4]));
  if (numbered) return text.substr(0, 5) + std::string(12 - text.size(), ' ') + text.substr(5);
  return std::string(12 - text.size(), ' ') + text;
}

// The epoch as YYYYMMDD.
std::string epochDigits(TwoPartJd tt) {
  const DayOfMonth date = dayOfMonth(tt);
  if (date.year < 0 || date.year > 9999) return {};
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", static_cast<int>(date.year), date.month,
                static_cast<int>(std::floor(date.day)));
  return text;
}

std::optional<std::string> mpcRecord(const ExportedComet& comet, std::string& why) {
  const precise::EclipticJ2000Elements& el = comet.elements;
  const DayOfMonth t = dayOfMonth(el.perihelionTt);
  if (!(t.year >= -999 && t.year <= 9999)) {
    why = "its perihelion lies outside the years -999 to 9999 that the layout's columns hold";
    return std::nullopt;
  }
  if (!(el.q >= 1e-4 && el.q <= 1000.0 && el.e <= 1000.0)) {
    why = "q or e lies beyond what a line of the layout holds (q 1e-4 to 1000 AU, e up to 1000)";
    return std::nullopt;
  }
  std::string line = packedColumns(comet.packed) + "  ";
  char year[8];
  std::snprintf(year, sizeof year, "%4d", static_cast<int>(t.year));
  line += year;
  line += ' ';
  line += t.month < 10 ? "0" + std::to_string(t.month) : std::to_string(t.month);
  line += ' ';
  const std::string fields[] = {fixedInColumns(t.day, 4, 7), fixedInColumns(el.q, 6, 9), fixedInColumns(el.e, 6, 8),
                                rightAligned(angle(el.argPerihelionDeg, 4), 8), rightAligned(angle(el.ascendingNodeDeg, 4), 8),
                                fixedInColumns(el.inclinationDeg, 4, 8)};
  for (const std::string& field : fields) {
    if (field.empty() || field.find_first_not_of(' ') == std::string::npos) {
      why = "an element does not fit the layout's columns";
      return std::nullopt;
    }
  }
  line += fields[0] + " " + fields[1] + "  " + fields[2] + "  " + fields[3] + "  " + fields[4] + "  " + fields[5];
  const std::string epoch = comet.epochTt ? epochDigits(*comet.epochTt) : std::string();
  line += "  " + (epoch.empty() ? std::string(8, ' ') : epoch) + "  ";
  const auto magnitude = [](const std::optional<double>& value) {
    const std::string text = value ? fixedInColumns(*value, 1, 4) : std::string();
    return text.empty() ? std::string(4, ' ') : text;
  };
  line += magnitude(comet.absoluteMagnitude) + " " + magnitude(comet.slope) + "  ";
  line += nameColumns(comet.name, 56);
  if (!comet.reference.empty()) line += " " + comet.reference;
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line + "\n";
}

// A TT date as XEphem writes one: month/day.fraction/year.
std::string xephemDate(TwoPartJd tt, int decimals) {
  const DayOfMonth date = dayOfMonth(tt);
  return std::to_string(date.month) + "/" + fixedText(date.day, decimals) + "/" + std::to_string(date.year);
}

// The name as one field of XEphem's line, which never begins a comment.
std::string xephemName(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c == ',' || c == '|') c = ' ';
  }
  if (!out.empty() && (out.front() == '#' || out.front() == '!')) out.front() = '?';
  return out;
}

// Up to 12 significant digits, in plain decimals where it can.
std::string significant(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.12g", value);
  return text;
}

std::optional<std::string> xephemRecord(const ExportedComet& comet, TwoPartJd epochOfMeanAnomaly) {
  const precise::EclipticJ2000Elements& el = comet.elements;
  const std::string i = fixedText(el.inclinationDeg, 7), node = angle(el.ascendingNodeDeg, 7),
                    peri = angle(el.argPerihelionDeg, 7);
  std::string magnitudes;
  if (comet.absoluteMagnitude && comet.slope) {
    magnitudes = "," + fixedText(*comet.absoluteMagnitude, 2) + "," + fixedText(*comet.slope, 2);
  }
  std::string line = xephemName(comet.name);
  if (el.e < 1.0) {
    const double mu = precise::kGaussianConstant * precise::kGaussianConstant;
    const double a = el.q / (1.0 - el.e);
    const double dailyMotion = std::sqrt(mu / (a * a * a));  // radians a day
    const TwoPartJd epoch = comet.epochTt ? *comet.epochTt : epochOfMeanAnomaly;
    const double days = (epoch.jd1 - el.perihelionTt.jd1) + (epoch.jd2 - el.perihelionTt.jd2);
    // -180 to 180 degrees: XEphem keeps the mean anomaly in single precision,
    // whose steps near 360 (3e-5 degree) would move a comet near perihelion.
    const double meanAnomaly = std::remainder(dailyMotion * days, ERFA_D2PI) * ERFA_DR2D;
    line += ",e," + i + "," + node + "," + peri + "," + significant(a) + "," +
            significant(dailyMotion * ERFA_DR2D) + "," + fixedText(el.e, 10) + "," + fixedText(meanAnomaly, 7) + "," +
            xephemDate(epoch, 8) + ",2000" + (magnitudes.empty() ? "" : ",g" + magnitudes.substr(1));
  } else if (el.e > 1.0) {
    line += ",h," + xephemDate(el.perihelionTt, 8) + "," + i + "," + node + "," + peri + "," + fixedText(el.e, 10) + "," +
            fixedText(el.q, 10) + ",2000" + magnitudes;
  } else {
    line += ",p," + xephemDate(el.perihelionTt, 8) + "," + i + "," + peri + "," + fixedText(el.q, 10) + "," + node +
            ",2000" + magnitudes;
  }
  return line + "\n";
}

// The name as the value of an ini key: the characters that Qt's and
// Python's readers take for a list, a comment, an interpolation or a quote
// made blanks.
std::string iniValue(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == ',' || c == ';' || c == '#' || c == '%' || c == '"' || c == '\\' || c == '=') c = ' ';
  }
  return out;
}

// A Julian date with 8 decimals (1 ms), from its two parts.
std::string julianDate(TwoPartJd tt) {
  const double whole = std::floor(tt.jd1) + std::floor(tt.jd2);
  const double fraction = (tt.jd1 - std::floor(tt.jd1)) + (tt.jd2 - std::floor(tt.jd2));
  return fixedText(whole + fraction, 8);
}

std::string stellariumRecord(const ExportedComet& comet) {
  const precise::EclipticJ2000Elements& el = comet.elements;
  std::string text = "[" + (comet.section.empty() ? stellariumSection(comet.name) : comet.section) + "]\n";
  const auto key = [&text](std::string_view name, const std::string& value) {
    text += name;
    text += " = ";
    text += value;
    text += '\n';
  };
  key("name", iniValue(comet.name));
  key("parent", "Sun");
  key("type", "comet");
  key("coord_func", "comet_orbit");
  if (comet.epochTt) key("orbit_Epoch", julianDate(*comet.epochTt));
  key("orbit_TimeAtPericenter", julianDate(el.perihelionTt));
  key("orbit_PericenterDistance", fixedText(el.q, 10));
  key("orbit_Eccentricity", fixedText(el.e, 10));
  key("orbit_ArgOfPericenter", angle(el.argPerihelionDeg, 7));
  key("orbit_AscendingNode", angle(el.ascendingNodeDeg, 7));
  key("orbit_Inclination", fixedText(el.inclinationDeg, 7));
  if (comet.absoluteMagnitude) key("absolute_magnitude", fixedText(*comet.absoluteMagnitude, 2));
  if (comet.slope) key("slope_parameter", fixedText(*comet.slope, 2));
  return text + "\n";
}

std::string csvRecord(const ExportedComet& comet) {
  const precise::EclipticJ2000Elements& el = comet.elements;
  const auto optional = [](const std::optional<double>& value) { return value ? fixedText(*value, 2) : std::string(); };
  return csvTextCell(designationOf(comet.name)) + "," + csvTextCell(comet.name) + "," +
         (comet.epochTt ? julianDate(*comet.epochTt) : std::string()) + "," + fixedText(el.q, 10) + "," +
         fixedText(el.e, 10) + "," + fixedText(el.inclinationDeg, 7) + "," + angle(el.ascendingNodeDeg, 7) + "," +
         angle(el.argPerihelionDeg, 7) + "," + julianDate(el.perihelionTt) + "," + optional(comet.absoluteMagnitude) +
         "," + optional(comet.slope) + ",heliocentric ecliptic J2000.0\r\n";
}

}  // namespace

std::string exportHead(ExportFormat format, const ExportHeading& heading) {
  if (format == ExportFormat::mpc) return {};
  if (format == ExportFormat::csv) {
    return "designation,name,epoch_jd_tt,q_au,e,i_deg,node_deg,arg_perihelion_deg,perihelion_jd_tt,h,n,frame\r\n";
  }
  std::string text = "# cometpos: comets of " + heading.sourceFile + "\n# " + heading.motion + "\n";
  if (heading.epochTt) {
    text += "# epoch " + formatIsoDate(TtDays(daysFromDayZero(*heading.epochTt))) + " 0h TT (JD " +
            julianDate(*heading.epochTt) + ")\n";
  }
  text += "# " + std::string(kExportedElementsFrameText) + "\n";
  if (format == ExportFormat::stellarium) text += "\n";
  return text;
}

std::optional<std::string> exportRecord(ExportFormat format, const ExportedComet& comet, TwoPartJd epochOfMeanAnomaly,
                                        std::string& why) {
  switch (format) {
    case ExportFormat::mpc: return mpcRecord(comet, why);
    case ExportFormat::xephem: return xephemRecord(comet, epochOfMeanAnomaly);
    case ExportFormat::stellarium: return stellariumRecord(comet);
    case ExportFormat::csv: return csvRecord(comet);
  }
  return std::nullopt;
}

std::string stellariumSection(std::string_view name) {
  std::string section;
  for (const char c : name) {
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')) section += c;
    if (c >= 'A' && c <= 'Z') section += static_cast<char>(c - 'A' + 'a');
  }
  return section.empty() ? "comet" : section;
}

std::string designationOf(std::string_view name) {
  const std::size_t bracket = name.find(" (");
  std::string_view designation = name.substr(0, bracket);
  const std::size_t slash = designation.find('/');
  if (slash != std::string_view::npos && slash > 0 && std::isdigit(static_cast<unsigned char>(designation[0]))) {
    designation = designation.substr(0, slash);
  }
  return std::string(designation);
}

}  // namespace cometpos

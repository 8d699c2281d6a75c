// libFuzzer target: the pictures of hostile tables and nights. The bytes give the
// pictures' options, title lines and rows: names and labels of any bytes
// (broken UTF-8, control characters, XML's specials, very long), places,
// times and figures that step along a track (across RA 0h/24h and over the
// poles) or jump to extremes (huge, tiny, infinite, NaN). The finder chart,
// the brightness graph, the night's altitudes (the rows as curves of up to
// twelve comets, twilights, windows and local hours) and the nights (the
// rows as nights) are read back by expat; aborts on a
// document that is not well-formed XML, "nan" or "inf" in an attribute the
// program computes, or a control character anywhere in it.
#include <expat.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/civil_date.h"
#include "chart/brightness_graph.h"
#include "chart/finder_chart.h"
#include "chart/night_plot.h"
#include "chart/nights_graph.h"

namespace {

using namespace cometpos;

using namespace cometpos::chart;

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;

// The fuzz bytes read from the front; zeros once they run out.
struct Bytes {
  std::string_view data;
  std::size_t at = 0;

  bool empty() const { return at >= data.size(); }
  unsigned byte() { return at < data.size() ? static_cast<unsigned char>(data[at++]) : 0u; }
  unsigned u16() {
    const unsigned high = byte();
    return high << 8 | byte();
  }
  std::string text(std::size_t length) {
    const std::string_view part = data.substr(std::min(at, data.size()), length);
    at += part.size();
    return std::string(part);
  }
};

constexpr double kExtremes[] = {
    0.0,
    -0.0,
    1e-300,
    -1e-300,
    std::numeric_limits<double>::denorm_min(),
    kPi / 2,
    -kPi / 2,
    kPi,
    -kPi,
    2 * kPi,
    2 * kPi - 1e-12,
    1e6,
    -1e6,
    1e17,
    -1e17,
    1e300,
    -1e300,
    std::numeric_limits<double>::max(),
    std::numeric_limits<double>::lowest(),
    std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(),
    std::numeric_limits<double>::quiet_NaN(),
    89.999 * kDeg,
    -89.999 * kDeg,
    -30.0,
    40.0,
    180.0,
    -90.0,
};

// A number: a step from the previous one most of the time, else one of the
// extremes, a value of [lo, hi], or any eight bytes.
double number(Bytes& in, double previous, double step, double lo, double hi) {
  const unsigned c = in.byte();
  if (c < 160) return (std::isfinite(previous) ? previous : 0.0) + (static_cast<double>(c) - 80.0) * step;
  if (c < 224) return kExtremes[(c - 160) % std::size(kExtremes)];
  if (c < 240) return lo + (hi - lo) * in.u16() / 65535.0;
  double raw;
  const std::string bytes = in.text(sizeof raw) + std::string(sizeof raw, '\0');
  std::memcpy(&raw, bytes.data(), sizeof raw);
  return raw;
}

// Any bytes, a short piece or the piece repeated to a long text.
std::string hostileText(Bytes& in, const unsigned repeats[4]) {
  const unsigned c = in.byte();
  const std::string piece = in.text(c & 0x3fu);
  std::string text;
  for (unsigned k = 0; k < repeats[c >> 6]; ++k) text += piece;
  return text;
}

// A row's date as the table labels it, "YYYY-MM-DDTHH:MM" (days from 2000
// January 1); empty beyond the years -9999 .. 9999.
std::string dateLabel(double days) {
  if (!std::isfinite(days) || std::fabs(days) > 3e6) return "";
  char text[32];
  return std::string(text, cometpos::formatIsoMinute(days, 'T', text));
}

[[noreturn]] void fault(const char* picture, const std::string& what) {
  std::fprintf(stderr, "picture_fuzz: %s: %s\n", picture, what.c_str());
  std::abort();
}

// Attributes that carry the caller's own text (a date, an approach's
// object, a comet's name) or a catalogue's name rather than the program's
// figures.
bool callersText(const char* name) {
  return std::strcmp(name, "data-date") == 0 || std::strcmp(name, "data-id") == 0 ||
         std::strcmp(name, "data-name") == 0;
}

struct ParseState {
  const char* picture;
  std::string root;
};

void startElement(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto* state = static_cast<ParseState*>(data);
  if (state->root.empty()) state->root = name;
  for (int i = 0; attributes[i]; i += 2) {
    if (callersText(attributes[i])) continue;
    std::string value = attributes[i + 1];
    for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (value.find("nan") != std::string::npos || value.find("inf") != std::string::npos) {
      fault(state->picture, std::string(name) + " " + attributes[i] + "=\"" + attributes[i + 1] + "\"");
    }
  }
}

// The document: well-formed UTF-8 XML with an <svg> root, no control
// character but its line ends (C0, DEL and C1), no nan or inf in a figure.
void checkSvg(const char* picture, const std::string& svg) {
  for (std::size_t i = 0; i < svg.size(); ++i) {
    const auto c = static_cast<unsigned char>(svg[i]);
    const bool c1 = c == 0xc2 && i + 1 < svg.size() && static_cast<unsigned char>(svg[i + 1]) < 0xa0 &&
                    static_cast<unsigned char>(svg[i + 1]) >= 0x80;
    if ((c < 0x20 && c != '\n') || c == 0x7f || c1) fault(picture, "a control character at byte " + std::to_string(i));
  }
  ParseState state{picture, {}};
  XML_Parser parser = XML_ParserCreate("UTF-8");
  XML_SetUserData(parser, &state);
  XML_SetStartElementHandler(parser, startElement);
  const bool wellFormed = XML_Parse(parser, svg.data(), static_cast<int>(svg.size()), 1) == XML_STATUS_OK;
  const std::string error = wellFormed ? "" : std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
                                                  std::to_string(XML_GetCurrentLineNumber(parser));
  XML_ParserFree(parser);
  if (!wellFormed) fault(picture, "not well-formed: " + error);
  if (state.root != "svg") fault(picture, "the root is not <svg>");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in{std::string_view(reinterpret_cast<const char*>(data), size)};
  const unsigned flags = in.byte();
  ChartOptions chart;
  GraphOptions graph;
  if (flags & 1u) chart.fieldDeg = number(in, 60.0, 1.0, 0.5, 120.0);
  if (flags & 2u) chart.starMag = number(in, 8.0, 0.1, -2.0, 12.0);
  if (flags & 4u) chart.dsoMag = number(in, 10.0, 0.1, -2.0, 15.0);
  if (flags & 8u) chart.fov = FieldOfView{number(in, 60.0, 1.0, 1.0, 1800.0), number(in, 40.0, 1.0, 1.0, 1800.0),
                                          (flags & 16u) != 0};
  chart.view = static_cast<ChartView>((flags >> 5) % 3);
  chart.widthPx = graph.widthPx = number(in, 1123.0, 20.0, 400.0, 4000.0);
  chart.heightPx = graph.heightPx = number(in, 794.0, 20.0, 300.0, 4000.0);
  // Titles may be very long (cut by the writers), labels long.
  static constexpr unsigned kTitleRepeats[4] = {1, 1, 64, 4096}, kLabelRepeats[4] = {1, 1, 8, 64};
  for (unsigned k = in.byte() % 8; k > 0; --k) chart.titleLines.push_back(hostileText(in, kTitleRepeats));
  graph.titleLines = chart.titleLines;

  NightPlot night;
  NightsGraph nights;
  night.titleLines = nights.titleLines = chart.titleLines;
  night.widthPx = nights.widthPx = graph.widthPx;
  night.heightPx = nights.heightPx = graph.heightPx;
  night.t0 = cometpos::UtDays(number(in, 8766.0, 0.25, -3e6, 3e6));
  night.t1 = cometpos::UtDays(number(in, 8766.5, 0.25, -3e6, 3e6));
  night.minAltitudeDeg = number(in, 10.0, 1.0, -90.0, 90.0);
  if (flags & 2u) night.localAxisName = hostileText(in, kTitleRepeats);
  std::vector<TrackPoint> track;
  std::vector<GraphPoint> points;
  double ra = 0.0, dec = 0.0, days = 8766.0, m1 = 8.0, elongation = 60.0, altitude = 30.0;
  while (!in.empty()) {
    const unsigned mode = in.byte();
    ra = number(in, ra, 0.002, 0.0, 2 * kPi);
    dec = number(in, dec, 0.002, -kPi / 2, kPi / 2);
    // A step along the track goes on across RA 0h/24h and over a pole.
    if (std::isfinite(ra) && std::isfinite(dec) && (mode & 1u)) {
      if (dec > kPi / 2) dec = kPi - dec, ra += kPi;
      if (dec < -kPi / 2) dec = -kPi - dec, ra += kPi;
      ra = std::fmod(ra, 2 * kPi);
      if (ra < 0) ra += 2 * kPi;
    }
    days = number(in, days, 0.25, -3e6, 3e6);
    m1 = number(in, m1, 0.05, -30.0, 40.0);
    elongation = number(in, elongation, 0.5, 0.0, 180.0);
    altitude = number(in, altitude, 0.5, -90.0, 90.0);
    const std::string label = (mode & 2u) ? hostileText(in, kLabelRepeats) : dateLabel(days);
    const std::optional<double> magnitude = (mode & 4u) ? std::nullopt : std::optional(m1);
    track.push_back({ra, dec, label, magnitude});
    // Now and then an approach to list, its object near the track.
    if ((mode & 48u) == 48u) {
      chart.approaches.push_back({hostileText(in, kLabelRepeats), label, number(in, 10.0, 1.0, 0.0, 600.0),
                                  number(in, 90.0, 5.0, 0.0, 360.0), ra + 0.001, dec});
    }
    const cometpos::Instant at{{cometpos::kDayZeroJd, days}, {cometpos::kDayZeroJd, days}};
    points.push_back({at, label, magnitude, elongation, (mode & 8u) ? std::nullopt : std::optional(altitude)});
    // The same row in the night's picture: a vertex of one of twelve
    // curves (a new comet named by the label), a twilight, a window, a
    // local hour; and a night of the nights'.
    const std::size_t curve = (mode >> 4) % 12;
    if (curve >= night.comets.size()) {
      night.comets.resize(curve + 1);
      night.comets[curve].name = label;
      nights.comets.resize(curve + 1);
      nights.comets[curve].name = label;
    }
    const cometpos::UtDays ut(days);
    night.comets[curve].points.push_back({ut, altitude});
    if (mode & 16u) night.comets[curve].windows.push_back({ut, ut + elongation / 1440.0});
    if (mode & 32u) night.twilights.push_back({{ut, ut + m1 / 24.0}, static_cast<TwilightLevel>(mode % 4)});
    if (mode & 64u) night.localTicks.push_back({ut, label});
    night.moon.push_back({ut, elongation - 90.0});
    nights.dates.push_back(CivilDay(days));
    nights.moonFractions.push_back(elongation / 180.0);
    NightSeries& series = nights.comets[curve];
    series.windowMinutes.resize(nights.dates.size() - 1);
    series.bestAltitudeDeg.resize(nights.dates.size() - 1);
    series.windowMinutes.push_back(magnitude ? std::optional(m1 * 60.0) : std::nullopt);
    series.bestAltitudeDeg.push_back((mode & 8u) ? std::nullopt : std::optional(altitude));
    if (mode & 128u) series.moonlessMinutes.push_back(elongation);
  }
  checkSvg("finder chart", finderChartSvg(track, chart));
  checkSvg("brightness graph", brightnessGraphSvg(points, graph));
  checkSvg("night's altitudes", nightPlotSvg(night));
  checkSvg("nights", nightsGraphSvg(nights));
  return 0;
}

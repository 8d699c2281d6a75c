/*
 * Turns computed nights into chart descriptions and hands them to the chart library, returning its
 * SVG text. The picture of one night first fixes its time axis from the Sun's stretches, then
 * samples sky frames evenly along that axis; the Moon's curve and each comet's are evaluated on
 * those same frames, with extra vertices only at horizon crossings. The two graphs over several
 * nights compute no sky positions: they rearrange finished records into series that run parallel
 * to a list of dates. An entry's index is therefore its night, and the series must stay as long as
 * the dates.
 */
#include "app/night_pictures.h"

#include <erfam.h>

#include <algorithm>
#include <cmath>

#include "calendar/civil_date.h"
#include "chart/night_plot.h"
#include "chart/nights_graph.h"
#include "night/sun_and_moon.h"
#include "night_report/night_report.h"

namespace cometpos {

namespace {

// Lengths of time in days, the unit of the `.days` fields they are combined with.
constexpr double kHour = 1.0 / 24.0;
constexpr double kSecond = 1.0 / 86400.0;
// Five minutes, the widest spacing of the curves' vertices; the number of steps is rounded up, so
// the real spacing is this or a little less.
constexpr double kVertexDays = 5.0 / 1440.0;

// "altitude 10° or more with the Sun at -12° or lower".
std::string limitsLine(const NightSettings& settings) {
  return "altitude " + limitText(settings.minAltitudeDeg) + "\u00B0 or more with the Sun at " +
         limitText(settings.sunBelowDeg) + "\u00B0 or lower";
}

// The time axis of the night: an hour before the Sun first sets (is below
// its rising altitude) to an hour after it last rises, out to whole hours,
// within the night; whole seconds.
chart::TimeSpan timeAxis(const night::Interval& nightSpan, const std::vector<night::SunStretch>& stretches) {
  const double from = nightSpan.start.days, to = nightSpan.end.days;
  // The whole night stands when no stretch is below the horizon.
  double first = from, last = to;
  const auto below = [](const night::SunStretch& s) { return s.band != night::SunBand::day; };
  const auto setting = std::find_if(stretches.begin(), stretches.end(), below);
  if (setting != stretches.end()) {
    // Searching from the back finds the last stretch that is not day. The forward search has
    // succeeded, so this one does too and needs no test of its own. Both rely on the stretches
    // being in order of time.
    const auto rising = std::find_if(stretches.rbegin(), stretches.rend(), below);
    // Both ends are rounded outward: a setting at 17:40 gives 16:40 and then 16:00, a rising at
    // 5:10 gives 6:10 and then 7:00.
    first = std::floor((setting->span.start.days - kHour) / kHour) * kHour;
    last = std::ceil((rising->span.end.days + kHour) / kHour) * kHour;
  }
  // The clamp comes before the rounding, which goes inward so that the axis stays within the
  // night. The margin of a millionth of a second keeps an end already on a whole second, but a
  // hair off in floating point, from losing a further second.
  const double start = std::ceil(std::max(first, from) / kSecond - 1e-6) * kSecond;
  const double end = std::floor(std::min(last, to) / kSecond + 1e-6) * kSecond;
  // When the rounding leaves nothing between the ends, the night itself is used, unrounded.
  return end > start ? chart::TimeSpan{UtDays(start), UtDays(end)} : chart::TimeSpan{nightSpan.start, nightSpan.end};
}

// Day shares the civil level only to give every band a result; nightPlotSvg skips day stretches
// before asking.
chart::TwilightLevel levelOf(night::SunBand band) {
  switch (band) {
    case night::SunBand::day:
    case night::SunBand::civil: break;
    case night::SunBand::nautical: return chart::TwilightLevel::nautical;
    case night::SunBand::astronomical: return chart::TwilightLevel::astronomical;
    case night::SunBand::night: return chart::TwilightLevel::night;
  }
  return chart::TwilightLevel::civil;
}

// A body's apparent altitude at the frames, degrees, with a vertex more
// where it crosses the horizon (refined to 0.5 s): refraction, which grows
// fast toward the horizon and stops below -1° of geometric altitude, bends
// the curve there more than a straight segment follows.
template <class F>
std::vector<chart::AltitudePoint> curveOf(const std::vector<sky::SkyFrame>& frames, sky::Viewpoint& view,
                                          F&& altitude) {
  std::vector<chart::AltitudePoint> points;
  // Builds a frame for any instant, so the refinement can evaluate the curve between the sampled
  // ones.
  const auto at = [&](double t) { return altitude(sky::skyFrameAt(view, night::nightInstant(t))); };
  for (const sky::SkyFrame& frame : frames) {
    const chart::AltitudePoint point{utDaysOf(frame.at), altitude(frame)};
    // Both altitudes must be finite, because a comet without a place gives NAN and no crossing can
    // be sought from it. Exactly 0 counts as above: -0.4 followed by 0.0 is a crossing, 0.0
    // followed by 0.3 is not.
    if (!points.empty() && std::isfinite(points.back().altitudeDeg) && std::isfinite(point.altitudeDeg) &&
        (points.back().altitudeDeg >= 0.0) != (point.altitudeDeg >= 0.0)) {
      const double t =
          night::refineCrossing(at, 0.0, points.back().at.days, points.back().altitudeDeg, point.at.days);
      // The crossing goes in before the frame's own point, which keeps the vertices in order of
      // time and leaves the last one always a sampled frame for the next comparison.
      points.push_back({UtDays(t), at(t)});
    }
    points.push_back(point);
  }
  return points;
}

}  // namespace

std::string nightPlotSvg(const NightCommand& command, const Site& site, night::NightSky& sky,
                         const std::vector<PlottedComet>& comets, std::string_view what) {
  const std::vector<night::SunStretch> stretches = night::sunStretches(sky);
  chart::NightPlot plot;
  const chart::TimeSpan axis = timeAxis(sky.night, stretches);
  plot.t0 = axis.start;
  plot.t1 = axis.end;
  plot.minAltitudeDeg = command.night.minAltitudeDeg;
  plot.titleLines = {std::string(what),
                     "night of " + formatIsoDate(command.date) + " at " + siteText(site) + "; times UT",
                     limitsLine(command.night)};
  for (const night::SunStretch& s : stretches) {
    // Daytime gets no band on the chart.
    if (s.band == night::SunBand::day) continue;
    plot.twilights.push_back({{s.span.start, s.span.end}, levelOf(s.band)});
  }
  // The frames of the vertices, shared by every curve.
  const auto steps = std::max<std::size_t>(
      static_cast<std::size_t>(std::ceil((axis.end - axis.start) / kVertexDays - 1e-9)), 1);
  // A 14-hour axis takes 168 steps and so 169 frames. The 1e-9 taken off above keeps a quotient
  // just over a whole number from adding a step, and the minimum of 1 keeps the division below
  // valid.
  std::vector<sky::SkyFrame> frames;
  for (std::size_t k = 0; k <= steps; ++k) {
    // Each time is worked out from k rather than by adding up steps, so rounding does not
    // accumulate toward the end of the axis.
    const double t = axis.start.days + (axis.end - axis.start) * static_cast<double>(k) / static_cast<double>(steps);
    frames.push_back(sky::skyFrameAt(*sky.view, night::nightInstant(t)));
  }
  sky::Viewpoint& view = *sky.view;
  const auto moonAltitude = [&view](const sky::SkyFrame& frame) {
    return sky::moonAt(frame, view.moon).horizontal.apparentAltitudeRad * ERFA_DR2D;
  };
  plot.moon = curveOf(frames, view, moonAltitude);
  // Comets past the chart's limit are dropped, so the caller's order decides which are drawn.
  for (std::size_t c = 0; c < comets.size() && c < chart::kMostPlottedComets; ++c) {
    chart::AltitudeCurve curve;
    curve.name = comets[c].name;
    const sky::CometBody& body = comets[c].body;
    curve.points = curveOf(frames, view, [&body](const sky::SkyFrame& frame) {
      // NAN keeps a vertex at that time without an altitude. The horizontal place is dereferenced
      // untested, so the viewpoint must be one that supplies it.
      const std::optional<sky::CometPlace> place = sky::cometAt(frame, body);
      return place ? place->horizontal->apparentAltitudeRad * ERFA_DR2D : NAN;
    });
    for (const night::ObservingWindow& w : comets[c].windows) {
      curve.windows.push_back({utDaysOf(w.start), utDaysOf(w.end)});
    }
    plot.comets.push_back(std::move(curve));
  }
  if (command.localTime) {
    std::string zones;
    // The call fills `zones` as well as returning the hours, so the axis name can only be composed
    // after it.
    for (LocalHour& hour : localHours(axis.start, axis.end, zones)) {
      plot.localTicks.push_back({hour.at, std::move(hour.label)});
    }
    plot.localAxisName = "local time" + (zones.empty() ? std::string() : " (" + zones + ")");
  }
  return chart::nightPlotSvg(plot);
}

namespace {

// The title lines of the nights' graphs.
std::vector<std::string> nightsTitle(const NightCommand& command, const Site& site, std::string_view what,
                                     const std::vector<CivilDay>& dates) {
  // One date stands alone, several become "first to last", and an empty list leaves the date out.
  std::string nights = dates.empty() ? std::string() : formatIsoDate(dates.front());
  if (dates.size() > 1) nights += " to " + formatIsoDate(dates.back());
  return {std::string(what), "nights of " + nights + " at " + siteText(site), limitsLine(command.night)};
}

}  // namespace

std::string cometNightsSvg(const NightCommand& command, const Site& site, std::string_view cometName,
                           const std::vector<night::NightRecord>& records) {
  chart::NightsGraph graph;
  chart::NightSeries series;
  series.name = std::string(cometName);
  for (const night::NightRecord& r : records) {
    graph.dates.push_back(r.date);
    graph.moonFractions.push_back(r.moonFraction);
    // A night without a window still adds an entry to every series, zeros and an empty altitude,
    // so that later nights keep their index.
    const bool window = r.window.has_value();
    series.windowMinutes.push_back(window ? night::windowDays(*r.window) * 1440.0 : 0.0);
    series.moonlessMinutes.push_back(window ? r.moonlessMinutes : 0.0);
    // The altitude is also left empty when there is a window but its best moment has no figures
    // for the comet.
    series.bestAltitudeDeg.push_back(window && r.window->best.figures.haveComet
                                         ? std::optional(r.window->best.figures.altitudeDeg)
                                         : std::nullopt);
  }
  graph.comets.push_back(std::move(series));
  graph.titleLines = nightsTitle(command, site, cometName, graph.dates);
  return chart::nightsGraphSvg(graph);
}

std::string rangeListSvg(const NightCommand& command, const Site& site, const night::RangeList& list) {
  chart::NightsGraph graph;
  graph.dates = list.dates;
  graph.moonFractions = list.moonFractions;
  for (std::size_t c = 0; c < list.entries.size() && c < chart::kMostPlottedComets; ++c) {
    const night::RangeEntry& entry = list.entries[c];
    chart::NightSeries series;
    series.name = entry.best.name;
    // Every night starts as not qualifying; the loop below fills in only those listed for this
    // comet.
    series.windowMinutes.assign(list.dates.size(), 0.0);
    series.bestAltitudeDeg.assign(list.dates.size(), std::nullopt);
    for (const night::ListedNight& n : entry.nights) {
      // The index is the number of days since the first date, so the dates must be consecutive:
      // three days after the first is entry 3. A night before the first gives a negative number,
      // which the unsigned conversion makes huge, and the next test drops it like one past the
      // end.
      const auto k = static_cast<std::size_t>(std::lround(n.date - list.dates.front()));
      if (k >= list.dates.size()) continue;
      series.windowMinutes[k] = n.windowMinutes;
      series.bestAltitudeDeg[k] = n.bestAltitudeDeg;
    }
    graph.comets.push_back(std::move(series));
  }
  // Counts what was really drawn: 25 entries with 10 drawn add ", the 10 brightest of 25" to the
  // title, while 8 entries add nothing. The wording relies on the list being sorted by brightness.
  const std::size_t shown = graph.comets.size();
  graph.titleLines = nightsTitle(command, site,
                                 "the comets to be seen" +
                                     (list.entries.size() > shown ? ", the " + std::to_string(shown) + " brightest of " +
                                                                        std::to_string(list.entries.size())
                                                                  : std::string()),
                                 graph.dates);
  return chart::nightsGraphSvg(graph);
}

}  // namespace cometpos

#include "night/plan.h"

#include <algorithm>
#include <memory>

#include "night/screen.h"
#include "night/sun_and_moon.h"

namespace cometpos::night {

NightRecord nightRecord(NightSky& sky, double dateDays, const sky::CometBody& comet) {
  NightRecord record;
  record.dateDays = dateDays;
  record.night = sky.night;
  record.dark = longestDark(sky);
  record.moonFraction = moonFractionOfNight(sky);
  if (!record.dark) {
    record.why = NoWindow::neverDark;
    return record;
  }
  const CometWindows found = cometWindows(sky, comet);
  const auto longest = std::max_element(found.windows.begin(), found.windows.end(),
                                        [](const auto& a, const auto& b) { return windowDays(a) < windowDays(b); });
  if (longest == found.windows.end()) {
    record.why = !found.hasPlace             ? NoWindow::noPlace
                 : !found.reachesMinAltitude ? NoWindow::neverHighEnough
                                             : NoWindow::lowWhileDark;
    return record;
  }
  record.window = *longest;
  record.moonlessMinutes =
      minutesWithoutMoon(sky, {daysOn(longest->start, TimeScale::ut1), daysOn(longest->end, TimeScale::ut1)});
  return record;
}

std::vector<NightRecord> nightsOfComet(sky::Viewpoint& view, const Site& site, double fromDays, double toDays,
                                       const NightSettings& settings, const sky::CometBody& comet) {
  std::vector<NightRecord> records;
  for (double date = fromDays; date <= toDays && records.size() < static_cast<std::size_t>(kMaxNights); ++date) {
    NightSky sky = prepareNightSky(view, nightOf(date, site), settings);
    records.push_back(nightRecord(sky, date, comet));
  }
  return records;
}

RangeList cometsOverNights(sky::Viewpoint& view, const Site& site, double fromDays, double toDays,
                           const NightSettings& settings, const TonightSettings& list,
                           const std::vector<ListedComet>& comets, const sky::MotionSettings& motion) {
  RangeList range;
  const auto planets = std::make_shared<perturbed::PlanetTable>();
  PlanetSamples samples{planets.get(), {}};
  const double lastDays = std::min(toDays, fromDays + kMaxNights - 1);
  const double firstTt = daysOn(nightInstant(nightOf(fromDays, site).start), TimeScale::tt) + kDayZeroJd;
  const double lastTt = daysOn(nightInstant(nightOf(lastDays, site).end), TimeScale::tt) + kDayZeroJd;
  struct Searched {
    const ListedComet* listed;
    sky::CometBody body;
    std::optional<std::size_t> entry;  // its place in range.entries once it qualifies
    bool withoutPlace = false;         // at the start of the first night or the end of the last
    PathBound bound;                   // over the range (night/screen.h)
  };
  std::vector<Searched> searched;
  for (const ListedComet& listed : comets) {
    if (!listed.absoluteMagnitude || !listed.slope) {
      ++range.withoutMagnitude;
      continue;
    }
    sky::CometBody body = listedBody(listed, firstTt, lastTt, motion, planets, range.twoBodyFarFromEpoch);
    if (!body.motion.orbit.valid) continue;
    const PathBound bound = pathBound(body, firstTt, lastTt, samples);
    searched.push_back({&listed, std::move(body), std::nullopt, false, bound});
  }
  const double latitude = site.latitudeRad;
  for (double date = fromDays; date <= lastDays; ++date) {
    NightSky sky = prepareNightSky(view, nightOf(date, site), settings);
    range.dates.push_back(date);
    range.moonFractions.push_back(moonFractionOfNight(sky));
    // An integration stops for good, so the range's two ends tell whether a
    // comet has a place on every night.
    // A comet whose path is bounded and clear over the range is placed on
    // every night: it is not integrated for this.
    if (date == fromDays || date + 1.0 > lastDays) {
      for (Searched& comet : searched) {
        comet.withoutPlace = comet.withoutPlace || (!comet.bound.clear && !placedAtTheNightsEnds(sky, comet.body));
      }
    }
    if (sky.dark.empty()) continue;
    ++range.darkNights;
    for (Searched& comet : searched) {
      const NightScreen screen = screenNight(sky, comet.body, comet.bound, latitude, list.brightestMagnitude);
      if (screen.tooFaint || screen.neverHigh) continue;
      if (!brightEnoughToSearch(sky, comet.body, list.brightestMagnitude)) continue;
      const WindowVerdict verdict = judgeWindows(observingWindows(sky, comet.body), list);
      if (!verdict.qualifying) continue;
      const ObservingWindow& window = *verdict.qualifying;
      if (!comet.entry) {
        comet.entry = range.entries.size();
        range.entries.emplace_back().bestDateDays = date;
      }
      RangeEntry& entry = range.entries[*comet.entry];
      if (entry.nights.empty() || windowDays(window) > windowDays(entry.best.window)) {
        entry.bestDateDays = date;
        entry.best = {comet.listed->name, *window.best.figures.m1, window,
                      static_cast<std::size_t>(comet.listed - comets.data()), comet.body};
      }
      const double m1 = *window.best.figures.m1;
      const double moonless =
          minutesWithoutMoon(sky, {daysOn(window.start, TimeScale::ut1), daysOn(window.end, TimeScale::ut1)});
      if (!entry.nights.empty() && m1 < entry.nights[entry.brightest].m1) entry.brightest = entry.nights.size();
      entry.longestMoonlessMinutes = std::max(entry.longestMoonlessMinutes, moonless);
      entry.nights.push_back({date, windowDays(window) * 1440.0, window.best.figures.altitudeDeg, m1, moonless});
    }
  }
  for (const Searched& comet : searched) range.withoutPlace += comet.withoutPlace ? 1 : 0;
  std::stable_sort(range.entries.begin(), range.entries.end(), [](const RangeEntry& a, const RangeEntry& b) {
    const double am1 = a.nights[a.brightest].m1, bm1 = b.nights[b.brightest].m1;
    return am1 != bm1 ? am1 < bm1 : a.best.name < b.best.name;
  });
  return range;
}

}  // namespace cometpos::night

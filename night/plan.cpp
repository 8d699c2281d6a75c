/*
 * Finds when comets can be seen from a site, night by night. One path takes one comet through a
 * span of dates, making a night's sky, writing its record and dropping the sky before the next
 * date. The other takes a list of comets through a span in stretches of nights, whose skies are
 * prepared first and then shared by the comets one after another. There the cheap tests come
 * before the window search, and each qualifying night updates the comet's entry. The entries are
 * put in order only after the last stretch.
 */
#include "night/plan.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "night/screen.h"
#include "night/sun_and_moon.h"

namespace cometpos::night {

NightRecord nightRecord(NightSky& sky, CivilDay date, const sky::CometBody& comet) {
  NightRecord record;
  record.date = date;
  record.night = sky.night;
  record.dark = longestDark(sky);
  record.moonFraction = moonFractionOfNight(sky);
  // Without a dark interval there can be no window, so the comet's motion is not evaluated at all
  // for such a night.
  if (!record.dark) {
    record.why = NoWindow::neverDark;
    return record;
  }
  const CometWindows found = cometWindows(sky, comet);
  // Of equal windows max_element gives the first, hence the earlier; for an empty list it gives
  // end, which is tested before it is read.
  const auto longest = std::max_element(found.windows.begin(), found.windows.end(),
                                        [](const auto& a, const auto& b) { return windowDays(a) < windowDays(b); });
  if (longest == found.windows.end()) {
    // The order matters: without a place the altitude says nothing, and only a comet that does get
    // high enough can have failed for lack of darkness.
    record.why = !found.hasPlace             ? NoWindow::noPlace
                 : !found.reachesMinAltitude ? NoWindow::neverHighEnough
                                             : NoWindow::lowWhileDark;
    return record;
  }
  record.window = *longest;
  record.moonlessMinutes =
      minutesWithoutMoon(sky, {utDaysOf(longest->start), utDaysOf(longest->end)});
  return record;
}

std::vector<NightRecord> nightsOfComet(sky::Viewpoint& view, const Site& site, CivilDay from, CivilDay to,
                                       const NightSettings& settings, const sky::CometBody& comet,
                                       const Progress& progress) {
  std::vector<NightRecord> records;
  // With `to` before `from` this can be negative, as -2 for three days before; it is raised to 0
  // below, since a negative double has no defined conversion to an unsigned count.
  const double nights = std::min(to - from + 1.0, static_cast<double>(kMaxNights));
  for (CivilDay date = from; date <= to && records.size() < static_cast<std::size_t>(kMaxNights); ++date) {
    reportProgress(progress, records.size(), static_cast<std::uint64_t>(std::max(nights, 0.0)));
    NightSky sky = prepareNightSky(view, nightOf(date, site), settings);
    records.push_back(nightRecord(sky, date, comet));
  }
  return records;
}

RangeList cometsOverNights(sky::Viewpoint& view, const Site& site, CivilDay from, CivilDay to,
                           const NightSettings& settings, const TonightSettings& list,
                           const std::vector<ListedComet>& comets, const MotionSettings& motion,
                           const RangeWork& work) {
  RangeList range;
  const auto planets = std::make_shared<perturbed::PlanetTable>();
  // Shared by all the comets: pathBound stores the planets' places on its grid here, so that later
  // comets find those dates already computed.
  PlanetSamples samples{planets.get(), {}};
  const CivilDay lastDay = std::min(to, from + (kMaxNights - 1));
  // The span of the whole range, not of a stretch: each stretch makes a comet's motion for the
  // same span, so the bound found in the first stretch serves the later ones.
  const TtDays firstTt = ttDaysOf(nightInstant(nightOf(from, site).start));
  const TtDays lastTt = ttDaysOf(nightInstant(nightOf(lastDay, site).end));
  std::vector<const ListedComet*> searched;
  for (const ListedComet& listed : comets) {
    if (!listed.absoluteMagnitude || !listed.slope) {
      ++range.withoutMagnitude;
    } else if (precise::prepareOrbit(listed.elements).valid) {
      searched.push_back(&listed);
    }
  }
  std::vector<std::optional<std::size_t>> entryOf(searched.size());  // its place in range.entries once it qualifies
  std::vector<char> withoutPlace(searched.size(), 0);  // at the start of the first night or the end of the last
  std::vector<PathBound> bounds(searched.size());      // over the range (night/screen.h), from the first stretch
  const double latitude = site.latitudeRad;
  std::size_t keptNights = 0;
  // 1000 nights make ceil(1000 / 366) = 3 stretches, of 366, 366 and 268 nights.
  const double stretches = std::ceil((lastDay - from + 1.0) / kNightsHeld);
  for (CivilDay first = from; first <= lastDay; first = first + kNightsHeld) {
    const CivilDay last = std::min(lastDay, first + (kNightsHeld - 1));
    const bool firstStretch = first == from, lastStretch = last == lastDay;
    // Each night its own viewpoint, so that its evaluators stay with it
    // while the comets go through the nights one after another.
    std::vector<sky::Viewpoint> views(static_cast<std::size_t>(last - first) + 1, view);
    std::vector<NightSky> skies;
    skies.reserve(views.size());
    for (CivilDay date = first; date <= last; ++date) {
      // skies.size() is the index of the sky about to be added, so sky k gets viewpoint k and the
      // date first + k.
      skies.push_back(prepareNightSky(views[skies.size()], nightOf(date, site), settings));
      range.dates.push_back(date);
      range.moonFractions.push_back(moonFractionOfNight(skies.back()));
      if (!skies.back().dark.empty()) ++range.darkNights;
    }
    const double stretch = (first - from) / kNightsHeld;
    for (std::size_t c = 0; c < searched.size(); ++c) {
      // With 1000 comets and 3 stretches, comet 5 of the second stretch reports 1005 of 3000.
      reportProgress(work.progress, static_cast<std::uint64_t>(stretch * static_cast<double>(searched.size())) + c,
                     static_cast<std::uint64_t>(stretches * static_cast<double>(searched.size())));
      const ListedComet& listed = *searched[c];
      int farFromEpoch = 0;
      const sky::CometBody body = listedBody(listed, firstTt, lastTt, motion, planets, farFromEpoch);
      // The body is made again in each stretch; counting here alone keeps a comet from being
      // counted once per stretch.
      if (firstStretch) {
        range.twoBodyFarFromEpoch += farFromEpoch;
        bounds[c] = pathBound(body, firstTt, lastTt, samples);
      }
      const PathBound& bound = bounds[c];
      // An integration stops for good, so the range's two ends tell whether
      // a comet has a place on every night. A comet whose path is bounded
      // and clear over the range is placed on every night: it is not
      // integrated for this.
      if (firstStretch && !bound.clear && !placedAtTheNightsEnds(skies.front(), body)) withoutPlace[c] = 1;
      // Sets the same flag as the test at the range's start, so a comet without a place at both
      // ends still counts once.
      if (lastStretch && !bound.clear && !placedAtTheNightsEnds(skies.back(), body)) withoutPlace[c] = 1;
      for (NightSky& sky : skies) {
        if (sky.dark.empty()) continue;
        const NightScreen screen = screenNight(sky, body, bound, latitude, list.brightestMagnitude);
        // Cheapest first: the moments of brightEnoughToSearch are computed only for a night the
        // screen could not rule out, and the window search comes after both.
        if (screen.tooFaint || screen.neverHigh || !brightEnoughToSearch(sky, body, list.brightestMagnitude)) continue;
        const WindowVerdict verdict = judgeWindows(observingWindows(sky, body), list);
        if (!verdict.qualifying) continue;
        const ObservingWindow& window = *verdict.qualifying;
        const CivilDay date = first + static_cast<double>(&sky - skies.data());
        // A comet meets its nights in date order, so the night that creates its entry is its
        // first.
        if (!entryOf[c]) {
          entryOf[c] = range.entries.size();
          range.entries.push_back({});
          range.entries.back().firstDate = date;
        }
        RangeEntry& entry = range.entries[*entryOf[c]];
        // A count of 0 means that `best` is not filled yet. The strict comparison keeps the
        // earlier of equal windows. The count must therefore rise only after this test and the one
        // for the brightest night.
        if (entry.nightCount == 0 || windowDays(window) > windowDays(entry.best.window)) {
          entry.bestDate = date;
          // The address difference is the comet's index in `comets`, which holds because
          // `searched` points into that vector rather than to copies.
          entry.best = {listed.name, *window.best.figures.m1, window, static_cast<std::size_t>(&listed - comets.data())};
        }
        const double m1 = *window.best.figures.m1;
        const double moonless =
            minutesWithoutMoon(sky, {utDaysOf(window.start), utDaysOf(window.end)});
        const ListedNight night{date, windowDays(window) * 1440.0, window.best.figures.altitudeDeg, m1, moonless};
        if (entry.nightCount == 0 || m1 < entry.brightest.m1) entry.brightest = night;
        entry.longestMoonlessMinutes = std::max(entry.longestMoonlessMinutes, moonless);
        entry.lastDate = date;
        ++entry.nightCount;
        if (work.keepNights) {
          // The count runs over all comets together. Passing the limit returns at once, before the
          // sums and sorts below, so a caller has to look at tooManyNights before using the rest.
          if (++keptNights > kMostKeptNights) {
            range.tooManyNights = true;
            return range;
          }
          entry.nights.push_back(night);
        }
      }
    }
  }
  for (const char c : withoutPlace) range.withoutPlace += c;
  // The entries in the order the comets first qualify, as the nights go.
  std::vector<std::size_t> order(range.entries.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  // Entries were made stretch by stretch and comet by comet: one first seen on night 300 may stand
  // before another first seen on night 2. Being stable, the sort leaves comets of the same first
  // night in the order of `comets`.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return range.entries[a].firstDate < range.entries[b].firstDate;
  });
  std::vector<RangeEntry> entries;
  entries.reserve(order.size());
  // Moving the entries ends the use of the indices in entryOf, which hold only for the order of
  // creation.
  for (const std::size_t k : order) entries.push_back(std::move(range.entries[k]));
  range.entries = std::move(entries);
  // Comets equal in both m1 and name stay in the order they first qualified, which the sort above
  // has set.
  std::stable_sort(range.entries.begin(), range.entries.end(), [](const RangeEntry& a, const RangeEntry& b) {
    const double am1 = a.brightest.m1, bm1 = b.brightest.m1;
    return am1 != bm1 ? am1 < bm1 : a.best.name < b.best.name;
  });
  return range;
}

}  // namespace cometpos::night

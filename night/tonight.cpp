/*
 * Lists the comets that qualify on a night, doing the cheap tests before the costly ones. Each
 * comet is given its motion by listedBody, bounded and screened, then checked for brightness at
 * three moments, and only then searched for windows, which judgeWindows weighs against the
 * settings. Comets that fail the screen or the brightness check matter only if no searched comet
 * qualifies, so their results are held apart and dropped at the first that does.
 */
#include "night/tonight.h"

#include "night/screen.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace cometpos::night {

// The three results are nested: a qualifying window is also long enough, and a long enough one
// also counts as any. With a 30 minute minimum, windows of 20 and 45 minutes whose best m1 is too
// faint leave any and longEnough set and qualifying empty. An unknown m1 is treated as too faint.
WindowVerdict judgeWindows(const std::vector<ObservingWindow>& windows, const TonightSettings& settings) {
  WindowVerdict verdict;
  for (const ObservingWindow& window : windows) {
    verdict.any = true;
    if (windowDays(window) * 1440.0 < settings.minWindowMinutes) continue;
    verdict.longEnough = true;
    const std::optional<double>& m1 = window.best.figures.m1;
    if (!m1 || *m1 > settings.brightestMagnitude) continue;
    if (!verdict.qualifying || windowDays(window) > windowDays(*verdict.qualifying)) verdict.qualifying = window;
  }
  return verdict;
}

bool brightEnoughToSearch(const NightSky& sky, const sky::CometBody& comet, double limit) {
  const std::size_t n = sky.frames.size();
  // Indices 1 and n - 2 leave out the first and last frames; at least two frames are needed, as n
  // - 2 is unsigned. With a limit of 10, an m1 of 11 at one moment is enough.
  for (const std::size_t k : {std::size_t{1}, n / 2, n - 2}) {
    const std::optional<sky::CometPlace> place = sky::cometAt(sky.frames[k], comet);
    if (place && place->m1 && *place->m1 <= limit + 1.0) return true;
  }
  return false;
}

sky::CometBody listedBody(const ListedComet& listed, TtDays first, TtDays last, const MotionSettings& motion,
                          const std::shared_ptr<perturbed::PlanetTable>& planets, int& farFromEpoch) {
  const precise::PreparedOrbit orbit = precise::prepareOrbit(listed.elements);
  MotionSettings moving = motion;
  if (moving.perturbed && listed.epochTt && orbit.valid) {
    const TtDays epoch(daysFromDayZero(*listed.epochTt));
    // Both dates must lie within the limit of the epoch. Written as a negation so that a NaN
    // difference also falls back to two-body motion.
    if (!(std::fabs(first - epoch) <= kListIntegrationDays && std::fabs(last - epoch) <= kListIntegrationDays)) {
      moving.perturbed = false;
      ++farFromEpoch;
    }
  }
  sky::CometBody body{sky::cometMotion(orbit, listed.epochTt, moving, planets), listed.absoluteMagnitude, listed.slope};
  if (body.motion.perturbed) body.motion.perturbed->motion.segmentLimit = kListSegments;
  return body;
}

// An empty sky counts as placed, so it adds nothing to the comets without a place.
bool placedAtTheNightsEnds(const NightSky& sky, const sky::CometBody& comet) {
  return sky.frames.empty() ||
         (sky::cometAt(sky.frames.front(), comet).has_value() && sky::cometAt(sky.frames.back(), comet).has_value());
}

// Uses the same date and the same listedBody as cometsTonight, so that a comet looked at alone
// moves as it did in the list. The far-from-epoch count is discarded.
sky::CometBody searchedBody(const NightSky& sky, const ListedComet& listed, const MotionSettings& motion,
                            const std::shared_ptr<perturbed::PlanetTable>& planets) {
  const TtDays nightTt = sky.frames.empty() ? TtDays(-kDayZeroJd) : ttDaysOf(sky.frames.front().at);
  int farFromEpoch = 0;
  return listedBody(listed, nightTt, nightTt, motion, planets ? planets : std::make_shared<perturbed::PlanetTable>(),
                    farFromEpoch);
}

TonightList cometsTonight(NightSky& sky, const std::vector<ListedComet>& comets, const TonightSettings& settings,
                          const MotionSettings& motion, const Progress& progress) {
  TonightList list;
  list.dark = !sky.dark.empty();
  const auto planets = std::make_shared<perturbed::PlanetTable>();
  // Holds a plain pointer into the shared table, which must outlive it; planet positions gathered
  // for one comet serve the next.
  PlanetSamples samples{planets.get(), {}};
  const TtDays nightTt = sky.frames.empty() ? TtDays(-kDayZeroJd) : ttDaysOf(sky.frames.front().at);
  const TtDays lastTt = sky.frames.empty() ? TtDays(-kDayZeroJd) : ttDaysOf(sky.frames.back().at);
  const double latitude = sky.view && sky.view->site ? sky.view->site->site.latitudeRad : 0.0;
  // The comets not searched for the list count (and are listed) only when
  // no comet searched qualifies. Until one does, each that is integrated
  // already is judged as it goes by, and one the screen ruled out (not
  // integrated) is kept by name, to be made and judged only if none does;
  // so no comet's integration is kept, nor made twice.
  struct Judged {
    std::vector<TonightEntry> entries;
    int fainter = 0, tooShort = 0;
  } searched, unsearched;
  std::vector<const ListedComet*> ruledOut;
  const auto search = [&](const ListedComet& listed, const sky::CometBody& comet, Judged& judged) {
    const WindowVerdict verdict = judgeWindows(observingWindows(sky, comet), settings);
    if (verdict.qualifying) {
      // A qualifying window has an m1, as judgeWindows requires. The index comes from pointer
      // subtraction, so listed must be an element of comets itself, not a copy; ruledOut keeps
      // pointers for this reason.
      judged.entries.push_back({listed.name, *verdict.qualifying->best.figures.m1, *verdict.qualifying,
                                static_cast<std::size_t>(&listed - comets.data())});
    } else if (verdict.longEnough) {
      ++judged.fainter;
    } else if (verdict.any) {
      ++judged.tooShort;
    }
  };
  std::uint64_t done = 0;
  for (const ListedComet& listed : comets) {
    reportProgress(progress, done++, comets.size());
    if (!listed.absoluteMagnitude || !listed.slope) {
      ++list.withoutMagnitude;
      continue;
    }
    // Without darkness the loop still runs on, to count the comets that lack a magnitude.
    if (!list.dark) continue;
    const sky::CometBody comet = listedBody(listed, nightTt, nightTt, motion, planets, list.twoBodyFarFromEpoch);
    if (!comet.motion.orbit.valid) continue;
    // The bounds first (night/screen.h): a comet they rule out is not integrated.
    PathBound bound = pathBound(comet, nightTt, lastTt, samples);
    NightScreen screen = screenNight(sky, comet, bound, latitude, settings.brightestMagnitude);
    if (!bound.bounded) {  // once more with the finer path
      bound = pathBound(comet, nightTt, lastTt, samples, kFinePathStepShare);
      screen = screenNight(sky, comet, bound, latitude, settings.brightestMagnitude);
    }
    // Ruling a comet out spares its integration only if its path is also clear; otherwise its
    // places at the night's ends are still tried, so that a failure is counted before neverHigh
    // skips it.
    const bool integrated = !(bound.clear && (screen.tooFaint || screen.neverHigh));
    if (integrated && !placedAtTheNightsEnds(sky, comet)) ++list.withoutPlace;
    if (screen.neverHigh) continue;  // searched or not, it has no window
    if (!screen.tooFaint && brightEnoughToSearch(sky, comet, settings.brightestMagnitude)) {
      search(listed, comet, searched);
      // From the first qualifying comet on, the fallback results are emptied and later faint
      // comets are no longer judged.
      if (!searched.entries.empty()) {
        unsearched = {};
        ruledOut = {};
      }
    } else if (searched.entries.empty()) {
      if (integrated) {
        search(listed, comet, unsearched);
      } else {
        ruledOut.push_back(&listed);
      }
    }
  }
  if (searched.entries.empty()) {
    int counted = 0;  // counted once already
    for (const ListedComet* listed : ruledOut) {
      search(*listed, listedBody(*listed, nightTt, nightTt, motion, planets, counted), unsearched);
    }
  }
  // Taken before the move below, which can leave searched.entries empty and would make the two
  // counts add the unsearched ones.
  const bool noneSearchedQualifies = searched.entries.empty();
  list.entries = std::move(noneSearchedQualifies ? unsearched.entries : searched.entries);
  list.fainter = searched.fainter + (noneSearchedQualifies ? unsearched.fainter : 0);
  list.tooShort = searched.tooShort + (noneSearchedQualifies ? unsearched.tooShort : 0);
  // Brightest first: m1 of 6.2 comes before 8.0, and equal magnitudes go by name.
  std::stable_sort(list.entries.begin(), list.entries.end(), [](const TonightEntry& a, const TonightEntry& b) {
    return a.m1 != b.m1 ? a.m1 < b.m1 : a.name < b.name;
  });
  return list;
}

}  // namespace cometpos::night

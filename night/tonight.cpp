#include "night/tonight.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace cometpos::night {

namespace {

// The faintest m1 at three moments of the grid that keeps the comet in the search.
bool brightEnoughToSearch(const NightSky& sky, const sky::CometBody& comet, double limit) {
  const std::size_t n = sky.frames.size();
  for (const std::size_t k : {std::size_t{1}, n / 2, n - 2}) {
    const std::optional<sky::CometPlace> place = sky::cometAt(sky.frames[k], comet);
    if (place && place->m1 && *place->m1 <= limit + 1.0) return true;
  }
  return false;
}

}  // namespace

TonightList cometsTonight(NightSky& sky, const std::vector<ListedComet>& comets, const TonightSettings& settings,
                          const sky::MotionSettings& motion) {
  TonightList list;
  const auto planets = std::make_shared<perturbed::PlanetTable>();
  const double nightTt = sky.frames.empty() ? 0.0 : sky.frames.front().at.tt.jd1 + sky.frames.front().at.tt.jd2;
  for (const ListedComet& listed : comets) {
    if (!listed.absoluteMagnitude || !listed.slope) {
      ++list.withoutMagnitude;
      continue;
    }
    const precise::PreparedOrbit orbit = precise::prepareOrbit(listed.elements);
    if (!orbit.valid) continue;
    sky::MotionSettings moving = motion;
    if (moving.perturbed && listed.epochTt &&
        !(std::fabs(nightTt - (listed.epochTt->jd1 + listed.epochTt->jd2)) <= kListIntegrationDays)) {
      moving.perturbed = false;
      ++list.twoBodyFarFromEpoch;
    }
    const sky::CometBody comet{sky::cometMotion(orbit, listed.epochTt, moving, planets), listed.absoluteMagnitude,
                               listed.slope};
    if (!brightEnoughToSearch(sky, comet, settings.brightestMagnitude)) continue;
    const std::vector<ObservingWindow> windows = observingWindows(sky, comet);
    const auto longest = std::max_element(windows.begin(), windows.end(), [](const auto& a, const auto& b) {
      return windowDays(a) < windowDays(b);
    });
    if (longest == windows.end()) continue;
    const MomentFigures& best = longest->best.figures;
    if (windowDays(*longest) * 1440.0 < settings.minWindowMinutes) continue;
    if (!best.m1 || *best.m1 > settings.brightestMagnitude) continue;
    list.entries.push_back({listed.name, *best.m1, *longest});
  }
  std::stable_sort(list.entries.begin(), list.entries.end(), [](const TonightEntry& a, const TonightEntry& b) {
    return a.m1 != b.m1 ? a.m1 < b.m1 : a.name < b.name;
  });
  return list;
}

}  // namespace cometpos::night

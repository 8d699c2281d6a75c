#include "night/tonight.h"

#include <algorithm>

namespace cometpos::night {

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
  for (const std::size_t k : {std::size_t{1}, n / 2, n - 2}) {
    const std::optional<sky::CometPlace> place = sky::cometAt(sky.frames[k], comet);
    if (place && place->m1 && *place->m1 <= limit + 1.0) return true;
  }
  return false;
}

TonightList cometsTonight(NightSky& sky, const std::vector<ListedComet>& comets, const TonightSettings& settings) {
  TonightList list;
  list.dark = !sky.dark.empty();
  std::vector<const ListedComet*> notSearched;
  const auto search = [&](const ListedComet& listed, const sky::CometBody& comet) {
    const WindowVerdict verdict = judgeWindows(observingWindows(sky, comet), settings);
    if (verdict.qualifying) {
      list.entries.push_back({listed.name, *verdict.qualifying->best.figures.m1, *verdict.qualifying,
                              static_cast<std::size_t>(&listed - comets.data())});
    } else if (verdict.longEnough) {
      ++list.fainter;
    } else if (verdict.any) {
      ++list.tooShort;
    }
  };
  for (const ListedComet& listed : comets) {
    if (!listed.absoluteMagnitude || !listed.slope) {
      ++list.withoutMagnitude;
      continue;
    }
    if (!list.dark) continue;
    const sky::CometBody comet{precise::prepareOrbit(listed.elements), listed.absoluteMagnitude, listed.slope};
    if (!comet.orbit.valid) continue;
    if (!brightEnoughToSearch(sky, comet, settings.brightestMagnitude)) {
      notSearched.push_back(&listed);
      continue;
    }
    search(listed, comet);
  }
  if (list.entries.empty()) {
    for (const ListedComet* listed : notSearched) {
      search(*listed, {precise::prepareOrbit(listed->elements), listed->absoluteMagnitude, listed->slope});
    }
  }
  std::stable_sort(list.entries.begin(), list.entries.end(), [](const TonightEntry& a, const TonightEntry& b) {
    return a.m1 != b.m1 ? a.m1 < b.m1 : a.name < b.name;
  });
  return list;
}

}  // namespace cometpos::night

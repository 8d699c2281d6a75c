/*
 * Answers many instants with few night searches: each finite instant is mapped to its night's
 * date, and a map local to the call keeps that night's highest window altitude for later instants.
 * One viewpoint is built first and lent to every night's sky.
 */
#include "night/best_altitude.h"

#include <erfam.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace cometpos::night {

// Inverts nightOf: at longitude 0, day 100.25 gives floor(99.75) = 99, the night from 99.5 to
// 100.5.
CivilDay nightDateOf(const Instant& at, const Site& site) {
  return CivilDay(std::floor(daysOn(at, TimeScale::ut1) - 0.5 + site.longitudeEastRad / ERFA_D2PI));
}

std::vector<std::optional<double>> bestAltitudeOfEachNight(const Site& site, const sky::CometBody& comet,
                                                           const std::vector<Instant>& instants,
                                                           const NightSettings& settings) {
  sky::Viewpoint view = sky::siteViewpoint(site);
  std::map<CivilDay, std::optional<double>> bestOfNight;  // by the night's date
  std::vector<std::optional<double>> best;
  best.reserve(instants.size());
  for (const Instant& at : instants) {
    // An empty entry keeps the results aligned with the instants.
    if (!std::isfinite(daysOn(at, TimeScale::ut1))) {
      best.emplace_back();
      continue;
    }
    const CivilDay date = nightDateOf(at, site);
    auto found = bestOfNight.find(date);
    if (found == bestOfNight.end()) {
      NightSky sky = prepareNightSky(view, nightOf(date, site), settings);
      std::optional<double> highest;
      for (const ObservingWindow& window : observingWindows(sky, comet)) {
        if (window.best.figures.haveComet) {
          highest = std::max(highest.value_or(-90.0), window.best.figures.altitudeDeg);
        }
      }
      // A night without windows is stored too, as none, so it isn't searched again.
      found = bestOfNight.emplace(date, highest).first;
    }
    best.push_back(found->second);
  }
  return best;
}

}  // namespace cometpos::night

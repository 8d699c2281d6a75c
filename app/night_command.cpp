#include <string>
#include <vector>

#include "app/commands.h"
#include "calendar/civil_date.h"
#include "catalog/mpc_file.h"
#include "night/tonight.h"
#include "night_report/night_report.h"

namespace cometpos {

namespace {

// "2024-10-14": the date of a whole day count.
std::string dateText(double dateDays) {
  char text[32];
  std::string written(text, formatIsoMinute(dateDays, ' ', text));
  return written.substr(0, written.find(' '));
}

std::optional<double> wider(const std::optional<float>& value) {
  if (!value) return std::nullopt;
  return static_cast<double>(*value);
}

}  // namespace

bool writeCometNight(Channel& out, const NightCommand& command, const Site& site, const CometRecord& comet) {
  sky::Viewpoint view = sky::siteViewpoint(site);
  night::NightSky nightSky = night::prepareNightSky(view, night::nightOf(command.dateDays, site), command.night);
  const sky::CometBody body{precise::prepareOrbit(comet.elementsJ2000), wider(comet.absoluteMagnitude),
                              wider(comet.slope)};
  return writeNightReport(out, night::computeNight(nightSky, body), comet.name, site, dateText(command.dateDays),
                          NightTimes{command.localTime}, command.csv);
}

bool writeNightList(Channel& out, const NightCommand& command, const Site& site, std::string_view elementsText) {
  std::vector<night::ListedComet> comets;
  for (const MpcEntry& entry : readMpcFile(elementsText)) {
    if (!entry.record) continue;
    const CometRecord& r = *entry.record;
    comets.push_back({r.name, r.elementsJ2000, wider(r.absoluteMagnitude), wider(r.slope)});
  }
  sky::Viewpoint view = sky::siteViewpoint(site);
  night::NightSky nightSky = night::prepareNightSky(view, night::nightOf(command.dateDays, site), command.night);
  return writeTonightList(out, night::cometsTonight(nightSky, comets, command.list), command.night, command.list,
                          site, dateText(command.dateDays), NightTimes{command.localTime}, command.csv);
}

}  // namespace cometpos

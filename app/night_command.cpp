#include <string>
#include <vector>

#include "app/commands.h"
#include "calendar/civil_date.h"
#include "catalog/mpc_file.h"
#include "night/tonight.h"
#include "night_report/night_report.h"
#include "precise/file_elements.h"

namespace cometpos {

namespace {

// "2024-10-14": the date of a whole day count.
std::string dateText(double dateDays) {
  char text[32];
  std::string written(text, formatIsoMinute(dateDays, ' ', text));
  return written.substr(0, written.find(' '));
}

}  // namespace

sky::CometBody nightBody(const CometRecord& comet, const sky::MotionSettings& motion) {
  return sky::cometBody(precise::preciseComet(comet), motion);
}

bool writeCometNight(Channel& out, const NightCommand& command, const Site& site, const CometRecord& comet) {
  sky::Viewpoint view = sky::siteViewpoint(site);
  night::NightSky nightSky = night::prepareNightSky(view, night::nightOf(command.dateDays, site), command.night);
  const sky::CometBody body = nightBody(comet, command.motion);
  return writeNightReport(out, night::computeNight(nightSky, body), comet.name, site, dateText(command.dateDays),
                          NightTimes{command.localTime}, command.csv);
}

bool writeNightList(Channel& out, const NightCommand& command, const Site& site,
                    const std::vector<MpcEntry>& elementFile) {
  std::vector<night::ListedComet> comets;
  for (const MpcEntry& entry : elementFile) {
    if (!entry.record) continue;
    const precise::PreciseComet comet = precise::preciseComet(*entry.record);
    comets.push_back({entry.record->name, comet.elements, comet.absoluteMagnitude, comet.slope, comet.epochTt});
  }
  sky::Viewpoint view = sky::siteViewpoint(site);
  night::NightSky nightSky = night::prepareNightSky(view, night::nightOf(command.dateDays, site), command.night);
  return writeTonightList(out, night::cometsTonight(nightSky, comets, command.list, command.motion), command.night,
                          command.list,
                          site, dateText(command.dateDays), NightTimes{command.localTime}, command.csv);
}

}  // namespace cometpos

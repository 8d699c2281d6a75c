// libFuzzer target: arbitrary bytes as a site's text (up to the first line
// end) and as a list of observatory codes (the whole input). Each must end
// in one of its outcomes: a site within its bounds, a code, or a one-line
// error; a list whose sites are within theirs and whose codes look up.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "observer/observatory_codes.h"
#include "observer/site.h"

namespace {

bool siteSound(const cometpos::Site& site) {
  return std::isfinite(site.latitudeRad) && std::fabs(site.latitudeRad) <= 1.5707963268 &&
         std::isfinite(site.longitudeEastRad) && std::fabs(site.longitudeEastRad) <= 3.1415926536 &&
         std::isfinite(site.heightM);
}

bool oneLine(const std::string& message) { return !message.empty() && message.find('\n') == std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  bool sound = true;
  const auto site = cometpos::parseSiteText(text.substr(0, text.find('\n')));
  if (const auto* s = std::get_if<cometpos::Site>(&site)) sound = siteSound(*s);
  if (const auto* e = std::get_if<cometpos::SiteTextError>(&site)) sound = oneLine(e->message);
  if (const auto* c = std::get_if<cometpos::ObservatoryCode>(&site)) sound = c->code.size() == 3;

  const cometpos::ObservatoryList list = cometpos::parseObservatoryCodes(text);
  for (const auto& bad : list.malformed) sound = sound && oneLine(bad.reason);
  if (!list.error.empty()) sound = sound && oneLine(list.error) && list.entries.empty() && list.malformed.empty();
  for (const auto& entry : list.entries) {
    const cometpos::ObservatoryLookup found = cometpos::lookupObservatory(list, entry.code);
    if (found.status == cometpos::ObservatoryStatus::found) {
      // The typed site's heights, widened by no more than the rounding of
      // three-decimal constants leaves open (under 5 km).
      sound = sound && found.site && siteSound(*found.site) && found.site->heightM >= cometpos::kLowestSiteM - 5000.0 &&
              found.site->heightM <= cometpos::kHighestSiteM + 5000.0;
    } else {
      sound = sound && oneLine(found.message);
    }
  }
  if (!sound) std::abort();
  return 0;
}

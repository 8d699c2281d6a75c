// A goto to a comet, and the following of it, on a mount's link
// (mount/mount_link.h): the device found and connected, the site chosen,
// the safety rules kept, the slew sent and watched to its end, then with
// tracking the custom rates and the new gotos. I/O only through the link,
// the streams and the hooks, so that a test runs it on a table of
// properties.
#pragma once

#include <csignal>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "mount/mount_link.h"
#include "mount/pointing_rules.h"
#include "observer/site.h"

namespace cometpos::mount {

struct PointingSettings {
  std::string device;          // --mount NAME; empty: the first device whose driver interface is a telescope's
  std::string cometName;       // for the lines
  std::optional<Site> site;    // --site; none: the mount's GEOGRAPHIC_COORD
  bool unpark = false;         // --unpark: a parked mount is unparked (else refused)
  bool dryRun = false;         // --dry-run: the values it would set, one a line, none sent
  bool track = false;          // --track
  SafetyLimits limits;         // --min-alt, --sun-keepout
  double slewTimeoutSeconds = 120.0;  // --timeout: a slew's, a connection's, an unpark's limit
  RecentreRule recentre;              // --recenter, --recenter-every
  std::optional<double> forSeconds;   // --for with --track; none: until the comet sets or a signal
  double updateSeconds = 5.0;         // between the tracking's updates
  double devicesWaitSeconds = 10.0;   // for the server to announce a telescope
};

struct PointingHooks {
  // The comet's place seen from the site at an instant (seconds of UTC
  // from 1970), or nothing when the motion gives none.
  std::function<std::optional<PointingPlace>(const Site& site, double unixSeconds)> placeAt;
  std::function<double()> now;  // the clock: seconds of UTC from 1970
  const volatile std::sig_atomic_t* stop = nullptr;  // set by SIGINT or SIGTERM: tracking ends
};

// The goto (and tracking): lines on `out` as the slew starts and ends and
// one an update; with dryRun the properties it would set, one a line
// ("DEVICE.PROPERTY.ELEMENT=VALUE"). 0 when it ended as asked; 1 with one
// line on `diagnostics` ("cometpos: ..."): no telescope, a property missing
// or refused, a place refused by the safety rules or a parked mount (both
// before anything is sent), a slew that does not end in time (then
// aborted), the server gone.
int runPointing(MountLink& link, const PointingSettings& settings, const PointingHooks& hooks, std::ostream& out,
                std::ostream& diagnostics);

}  // namespace cometpos::mount

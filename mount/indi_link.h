// The mount's link through INDI's client library (Debian libindi-dev,
// libindiclient): a connection to an indiserver whose reports are kept as
// they come (on the library's thread) and read from here.
#pragma once

#include <memory>
#include <string>

#include "mount/mount_link.h"

namespace cometpos::mount {

// Connects to the server at host:port, waiting at most `timeoutSeconds`.
// Nothing, with the reason in `problem`, when no server answers there.
std::unique_ptr<MountLink> connectIndiServer(const std::string& host, int port, unsigned timeoutSeconds,
                                             std::string& problem);

}  // namespace cometpos::mount

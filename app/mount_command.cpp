#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <streambuf>
#include <string>

#include "app/commands.h"
#include "calendar/civil_date.h"
#include "mount/comet_place.h"
#include "mount/pointing_session.h"
#include "precise/file_elements.h"
#include "text/printable.h"
#ifdef COMETPOS_HAVE_INDI
#include "mount/indi_link.h"
#endif

namespace cometpos {

namespace {

volatile std::sig_atomic_t stopAsked = 0;

extern "C" void askToStop(int) { stopAsked = 1; }

// An output stream on a file descriptor, unbuffered: standard error's own
// while the INDI library's messages are kept off it.
class DescriptorBuffer : public std::streambuf {
 public:
  explicit DescriptorBuffer(int fd) : fd_(fd) {}

 protected:
  int overflow(int c) override {
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    const char byte = static_cast<char>(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    std::streamsize written = 0;
    while (written < count) {
      const ssize_t n = ::write(fd_, text + written, static_cast<std::size_t>(count - written));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      written += n;
    }
    return written;
  }

 private:
  int fd_;
};

// Standard error sent to /dev/null for the life of the object (the INDI
// client library writes its own messages there: connections, a server's
// bad XML), the program's own lines through `stream` to where it was.
class LibraryMessagesHidden {
 public:
  explicit LibraryMessagesHidden(std::ostream& diagnostics) : stream(&buffer_), fallback_(diagnostics) {
    std::cerr.flush();
    saved_ = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0 && ::dup2(null, STDERR_FILENO) >= 0) {
      buffer_ = DescriptorBuffer(saved_);
    } else {
      stream.rdbuf(fallback_.rdbuf());
    }
    if (null >= 0) ::close(null);
  }
  ~LibraryMessagesHidden() {
    if (saved_ >= 0) {
      ::dup2(saved_, STDERR_FILENO);
      ::close(saved_);
    }
  }
  LibraryMessagesHidden(const LibraryMessagesHidden&) = delete;
  LibraryMessagesHidden& operator=(const LibraryMessagesHidden&) = delete;

 private:
  int saved_ = -1;
  DescriptorBuffer buffer_{STDERR_FILENO};

 public:
  std::ostream stream;

 private:
  std::ostream& fallback_;
};

[[maybe_unused]] double unixSecondsNow() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

int runMountCommand(const MountCommand& command, std::ostream& diagnostics) {
  IndiServer server = command.server;
  if (!command.serverGiven) {
    if (const char* environment = std::getenv("COMETPOS_INDI"); environment && *environment != '\0') {
      const std::optional<IndiServer> named = parseIndiServer(environment);
      if (!named) {
        diagnostics << "cometpos: COMETPOS_INDI '" << quotedText(environment)
                    << "' is no HOST or HOST:PORT (cometpos --help lists the options)\n";
        return 2;
      }
      server = *named;
    }
  }
#ifndef COMETPOS_HAVE_INDI
  (void)server;
  diagnostics << "cometpos: --goto: this cometpos was built without INDI (libindi-dev), so it drives no mount\n";
  return 1;
#else
  int status = 0;
  std::optional<Site> site;
  if (command.site) {
    site = resolveSite(*command.site, diagnostics, status);
    if (!site) return status;
  }
  std::string used;
  const std::optional<CometRecord> comet = lookUpComet(command.comet, diagnostics, status, used);
  if (!comet) return status;
  LibraryMessagesHidden hidden(diagnostics);
  std::string problem;
  std::unique_ptr<mount::MountLink> link = mount::connectIndiServer(server.host, server.port, 10, problem);
  if (!link) {
    hidden.stream << "cometpos: " << problem << '\n';
    return 1;
  }
  mount::PointingSettings settings;
  settings.device = command.device;
  settings.cometName = comet->name;
  settings.site = site;
  settings.unpark = command.unpark;
  settings.dryRun = command.dryRun;
  settings.track = command.track;
  settings.limits = {command.minAltitudeDeg, command.sunKeepoutDeg};
  settings.slewTimeoutSeconds = static_cast<double>(command.slewTimeoutSeconds);
  settings.recentre = {command.recenterArcsec, command.recenterEveryMinutes};
  settings.forSeconds = command.forSeconds;
  // One viewpoint and one body for the run's site.
  const sky::CometBody body = nightBody(*comet, command.motion);
  std::optional<sky::Viewpoint> view;
  Site viewSite;
  mount::PointingHooks hooks;
  hooks.placeAt = [&](const Site& at, double unixSeconds) -> std::optional<mount::PointingPlace> {
    if (!view || at.latitudeRad != viewSite.latitudeRad || at.longitudeEastRad != viewSite.longitudeEastRad ||
        at.heightM != viewSite.heightM) {
      view = sky::siteViewpoint(at);
      viewSite = at;
    }
    return mount::cometPointingPlace(*view, body, UtDays(unixSeconds / 86400.0 + static_cast<double>(kUnixEpochDay)));
  };
  hooks.now = unixSecondsNow;
  hooks.stop = &stopAsked;
  // A signal ends the tracking, which leaves the mount at the sidereal rate;
  // without tracking it ends the program as it would any other (a slew
  // under way goes on to its end).
  if (command.track) {
    std::signal(SIGINT, askToStop);
    std::signal(SIGTERM, askToStop);
  }
  const int result = mount::runPointing(*link, settings, hooks, std::cout, hidden.stream);
  link.reset();  // disconnected while the library's messages are hidden
  return result;
#endif
}

}  // namespace cometpos

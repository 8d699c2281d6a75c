// cometpos: reads the command line and runs the one command it asks for.
#include <csignal>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <variant>

#include <sys/stat.h>
#include <unistd.h>

#include "app/commands.h"
#include "cli/options.h"
#include "files/files.h"
#include "text/printable.h"

namespace {

// The licence's file of the installed program: PREFIX/share/doc/cometpos/copyright
// for PREFIX/bin/cometpos, as cmake --install and the Debian package place
// them (the folders are the build's). Nothing when the program runs from
// elsewhere (a build folder) or the file is not there.
std::optional<std::string> installedCopyright() {
  const std::string bin = COMETPOS_BINDIR, doc = COMETPOS_DOCDIR;
  if (bin.empty() || bin.front() == '/') return std::nullopt;
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof self) return std::nullopt;
  std::string folder(self, static_cast<std::size_t>(length));
  folder.erase(folder.rfind('/') + 1);  // readlink gives an absolute path
  if (folder.size() < bin.size() + 2 || folder.compare(folder.size() - bin.size() - 2, bin.size() + 2, "/" + bin + "/") != 0) {
    return std::nullopt;
  }
  const std::string prefix = folder.substr(0, folder.size() - bin.size() - 1);
  const std::string path = (doc.front() == '/' ? doc : prefix + doc) + "/copyright";
  struct stat status {};
  if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return path;
}

// The text of --version: the version and the licence, and where to read it.
std::string versionText() {
  const std::optional<std::string> copyright = installedCopyright();
  return "cometpos " COMETPOS_VERSION "\nBSD-3-Clause licence; see " +
         (copyright ? cometpos::printableText(*copyright) : std::string("LICENSE in the sources")) + "\n";
}

// The one line of a request for memory that failed: the process ends with
// status 1 rather than an abort, its temporary files removed.
[[noreturn]] void outOfMemory() {
  static const char line[] = "cometpos: out of memory: a request for more memory failed; nothing more is done\n";
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line, sizeof line - 1);
  cometpos::removeTemporaryFiles();
  std::_Exit(1);
}

// Where an exception that no one catches ends: a failed request for memory
// is outOfMemory (also one thrown where nothing may be thrown); anything
// else the default, an abort.
void uncaught() {
  if (const std::exception_ptr current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::bad_alloc&) {
      outOfMemory();
    } catch (...) {
    }
  }
  std::abort();
}

int run(int argc, char** argv);

}  // namespace

int main(int argc, char** argv) {
  std::set_terminate(uncaught);
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    outOfMemory();
  }
}

namespace {

int run(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);  // a closed pipe is reported as a write error
  std::signal(SIGXFSZ, SIG_IGN);  // so is a file over the size limit (EFBIG)
  cometpos::removeTemporaryFilesOnSignals();
  const cometpos::Command command =
      cometpos::parseArguments(argc, argv, cometpos::readSystemClock, std::getenv("COMETPOS_SITE"),
                               cometpos::universalOfLocal, std::getenv("COMETPOS_TZ"));
  std::ostream& diagnostics = std::cerr;
  if (const auto* usage = std::get_if<cometpos::UsageError>(&command)) {
    diagnostics << "cometpos: " << usage->message << " (cometpos --help lists the options)\n";
    return 2;
  }
  if (std::holds_alternative<cometpos::HelpCommand>(command)) {
    return cometpos::runTextCommand(cometpos::helpText(), diagnostics);
  }
  if (std::holds_alternative<cometpos::VersionCommand>(command)) {
    return cometpos::runTextCommand(versionText(), diagnostics);
  }
  if (const auto* update = std::get_if<cometpos::UpdateCommand>(&command)) {
    return cometpos::runUpdateCommand(*update, diagnostics);
  }
  if (const auto* table = std::get_if<cometpos::TableCommand>(&command)) {
    return cometpos::runTableCommand(*table, diagnostics);
  }
  if (const auto* mount = std::get_if<cometpos::MountCommand>(&command)) {
    return cometpos::runMountCommand(*mount, diagnostics);
  }
  if (const auto* exported = std::get_if<cometpos::ExportCommand>(&command)) {
    return cometpos::runExportCommand(*exported, diagnostics);
  }
  if (const auto* night = std::get_if<cometpos::NightCommand>(&command)) {
    return cometpos::runNightCommand(*night, diagnostics);
  }
  if (const auto* fit = std::get_if<cometpos::FitCommand>(&command)) {
    return cometpos::runFitCommand(*fit, diagnostics);
  }
  return cometpos::runDialogueCommand(std::get<cometpos::DialogueCommand>(command), diagnostics);
}

}  // namespace

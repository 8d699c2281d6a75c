#include "app/commands.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "catalog/mpc_query.h"
#include "dialogue/driver.h"
#include "files/files.h"
#include "observer/observatory_codes.h"
#include "table/ephemeris.h"
#include "text/printable.h"

namespace cometpos {

namespace {

constexpr const char* kPrinterFile = "printer.txt";

// No element file is larger (the whole file of the Minor Planet Center is
// about 300 kB).
constexpr std::size_t kLargestElementFile = std::size_t{64} << 20;

int fail(std::ostream& diagnostics, std::string_view what, int error) {
  diagnostics << "cometpos: " << what << ": " << std::strerror(error) << '\n';
  return 1;
}

// A closed standard input or error gets /dev/null in its place, so that no
// file opened later takes its number; a closed standard output is a failure.
bool standardChannelsOpen() {
  for (int fd : {STDIN_FILENO, STDERR_FILENO}) {
    if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
      const int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
      if (null != fd) return false;
    }
  }
  return ::fcntl(STDOUT_FILENO, F_GETFD) >= 0;
}

// The comet the query names, from its element file; the exit status when it
// cannot be had (the reason on standard error).
std::optional<CometRecord> lookUpComet(const CometQuery& query, std::ostream& diagnostics,
                                       int& status) {
  std::string text, error;
  if (!readRegularFile(query.elementsFile, kLargestElementFile, text, error)) {
    diagnostics << "cometpos: cannot read " << printableText(query.elementsFile) << ": " << error
                << '\n';
    status = 1;
    return std::nullopt;
  }
  const MpcSearch found = findMpcComet(text, query.name);
  status = searchStatus(found);
  if (status != 0) {
    diagnostics << searchMessage(found, query.name, query.elementsFile);
    return std::nullopt;
  }
  return found.comet;
}

}  // namespace

int runTextCommand(std::string_view text, std::ostream& diagnostics) {
  Channel out;
  out.fd = STDOUT_FILENO;
  printString(out, text);
  if (flushChannel(out) || out.error == EPIPE) return 0;  // a reader that stops early
  return fail(diagnostics, "cannot write standard output", out.error);
}

bool writeTable(Channel& out, const TableCommand& command, const CometRecord& comet,
                const std::optional<Site>& site) {
  return writeEphemeris(out, comet, printableText(command.comet.elementsFile), command.range, command.csv,
                        command.engine, site);
}

std::string observatoryCodesPath(const SiteRequest& request) {
  return request.observatoryCodesFile.empty() ? "ObsCodes.html" : request.observatoryCodesFile;
}

std::optional<Site> resolveSite(const SiteRequest& request, std::ostream& diagnostics, int& status) {
  status = 0;
  if (const auto* site = std::get_if<Site>(&request.given)) return *site;
  const std::string& code = std::get<ObservatoryCode>(request.given).code;
  const std::string path = observatoryCodesPath(request);
  const std::string shownPath = printableText(path);
  std::string text, error;
  status = 1;
  if (!readRegularFile(path, kMaxObservatoryText, text, error)) {
    diagnostics << "cometpos: cannot read " << shownPath << ": " << error
                << " (" << request.source << " " << code << " needs the list of observatory codes, --obscodes FILE)\n";
    return std::nullopt;
  }
  const ObservatoryList list = parseObservatoryCodes(text);
  if (!list.error.empty()) {
    diagnostics << "cometpos: " << shownPath << ": " << list.error << '\n';
    return std::nullopt;
  }
  ObservatoryLookup found = lookupObservatory(list, code);
  switch (found.status) {
    case ObservatoryStatus::found:
      status = 0;
      return std::move(found.site);
    case ObservatoryStatus::malformedLine:
      diagnostics << "cometpos: " << shownPath << ": " << found.message << '\n';
      return std::nullopt;
    case ObservatoryStatus::unknownCode:
    case ObservatoryStatus::noCoordinates:
      break;
  }
  status = 2;
  diagnostics << "cometpos: " << request.source << " " << code << ": " << found.message << " (" << shownPath
              << ")\n";
  return std::nullopt;
}

int runTableCommand(const TableCommand& command, std::ostream& diagnostics) {
  int status = 0;
  std::optional<Site> site;
  if (command.site) {
    site = resolveSite(*command.site, diagnostics, status);
    if (!site) return status;
  }
  const std::optional<CometRecord> comet = lookUpComet(command.comet, diagnostics, status);
  if (!comet) return status;
  if (!standardChannelsOpen()) return fail(diagnostics, "cannot write standard output", EBADF);
  // The table is the record: standard output only, no printer copy. A
  // reader that stops early (head) ends it quietly.
  Channel out;
  out.fd = STDOUT_FILENO;
  if (writeTable(out, command, *comet, site)) return 0;
  return out.error == EPIPE ? 0 : fail(diagnostics, "cannot write standard output", out.error);
}

int runDialogueCommand(const DialogueCommand& command, std::ostream& diagnostics) {
  RunSettings settings;
  settings.typedEquinox = command.typedEquinox;
  settings.hyperbolas = command.hyperbolas;
  if (command.comet) {
    int status = 0;
    settings.comet = lookUpComet(*command.comet, diagnostics, status);
    if (!settings.comet) return status;
    settings.elementsFile = printableText(command.comet->elementsFile);
  }
  if (!standardChannelsOpen()) return fail(diagnostics, "cannot write standard output", EBADF);

  const int printerFd = ::open(kPrinterFile, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (printerFd < 0) return fail(diagnostics, std::string("cannot open ") + kPrinterFile, errno);

  Io io;
  io.keyboard.fd = STDIN_FILENO;
  io.console.fd = STDOUT_FILENO;
  io.printer.fd = printerFd;
  io.console.flushedFirst = &io.printer;  // the printer copy is written before the screen shows it
  io.consoleIsTerminal = ::isatty(STDOUT_FILENO) == 1;
  io.diagnostics = &diagnostics;

  const RunOutcome outcome = runProgram(io, settings);
  if (io.printer.error != 0) {
    ::close(printerFd);
    return fail(diagnostics, std::string("cannot write ") + kPrinterFile, io.printer.error);
  }
  if (::close(printerFd) != 0) return fail(diagnostics, std::string("cannot write ") + kPrinterFile, errno);
  if (io.console.error != 0) return fail(diagnostics, "cannot write standard output", io.console.error);
  if (outcome == RunOutcome::InputEnded) {
    diagnostics << "cometpos: the input ended before the dialogue was complete\n";
    return 1;
  }
  return 0;
}

}  // namespace cometpos

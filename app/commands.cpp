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
#include "app/table_pictures.h"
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

bool writeTable(Channel& out, const TableCommand& command, const CometRecord& comet) {
  return writeEphemeris(out, comet, printableText(command.comet.elementsFile), command.range, command.csv,
                        command.engine);
}

bool writeTable(Channel& out, const TableCommand& command, const CometRecord& comet, TablePictures& pictures) {
  pictures = {};
  const PictureSettings& asked = command.pictures;
  if (asked.chartFile.empty() && asked.plotFile.empty()) return writeTable(out, command, comet);
  std::vector<EphemerisRow> rows;
  rows.reserve(static_cast<std::size_t>(ephemerisRows(command.range)));
  if (!writeEphemeris(out, comet, printableText(command.comet.elementsFile), command.range, command.csv,
                      command.engine, &rows)) {
    return false;
  }
  if (!asked.chartFile.empty()) pictures.chart = tableChartSvg(command, comet, rows);
  if (!asked.plotFile.empty()) pictures.plot = tablePlotSvg(command, comet, rows);
  return true;
}

int runTableCommand(const TableCommand& command, std::ostream& diagnostics) {
  int status = 0;
  const std::optional<CometRecord> comet = lookUpComet(command.comet, diagnostics, status);
  if (!comet) return status;
  if (!standardChannelsOpen()) return fail(diagnostics, "cannot write standard output", EBADF);
  // The table is the record: standard output only, no printer copy. A
  // reader that stops early (head) ends it quietly.
  Channel out;
  out.fd = STDOUT_FILENO;
  TablePictures pictures;
  if (!writeTable(out, command, *comet, pictures)) {
    if (out.error != EPIPE) return fail(diagnostics, "cannot write standard output", out.error);
    if (command.pictures.chartFile.empty() && command.pictures.plotFile.empty()) return 0;
    // The pictures hold the whole table or nothing.
    diagnostics << "cometpos: standard output was closed before the table was complete: no picture written\n";
    return 1;
  }
  for (const auto& [file, text] : {std::pair{&command.pictures.chartFile, &pictures.chart},
                                   std::pair{&command.pictures.plotFile, &pictures.plot}}) {
    if (file->empty()) continue;
    std::string error;
    if (!replaceFileAtomically(*file, *text, error)) {
      diagnostics << "cometpos: " << printableText(error) << '\n';
      return 1;
    }
  }
  return 0;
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

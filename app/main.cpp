// cometpos: binds the dialogue to the terminal and the printer file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "app/driver.h"
#include "app/ephemeris.h"
#include "app/options.h"
#include "text/printable.h"

namespace {

constexpr const char* kPrinterFile = "printer.txt";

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

int fail(std::string_view what, int error) {
  std::cerr << "cometpos: " << what << ": " << std::strerror(error) << '\n';
  return 1;
}

// The whole of a file, or the reason of the failure; a file larger than any
// element file (64 MiB) counts as too big. Only a regular file (or
// /dev/stdin) is read, and it is opened without waiting, so that a FIFO with
// no writer cannot hold the program.
std::string readWholeFile(const std::string& path, std::string& error) {
  constexpr std::size_t kLimit = std::size_t{64} << 20;
  error.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = std::strerror(errno);
    return {};
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0 || (!S_ISREG(status.st_mode) && path != "/dev/stdin")) {
    error = S_ISDIR(status.st_mode) ? std::strerror(EISDIR) : "not a regular file";
    ::close(fd);
    return {};
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::string text;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = std::strerror(errno);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    if (text.size() > kLimit) {
      error = std::strerror(EFBIG);
      break;
    }
  }
  ::close(fd);
  return text;
}

// The comet that --comet names, from the element file; the exit status when
// it cannot be had (the reason on standard error).
std::optional<cometpos::MpcComet> lookUpComet(const cometpos::RunOptions& options, int& status) {
  std::string error;
  const std::string text = readWholeFile(options.elementsFile, error);
  const std::string file = cometpos::printableText(options.elementsFile);
  if (!error.empty()) {
    std::cerr << "cometpos: cannot read " << file << ": " << error << '\n';
    status = 1;
    return std::nullopt;
  }
  const std::string query = cometpos::quotedText(*options.comet);
  const cometpos::MpcSearch found = cometpos::findMpcComet(text, *options.comet);
  using Result = cometpos::MpcSearch::Result;
  switch (found.result) {
    case Result::Found: return found.comet;
    case Result::Malformed:
      std::cerr << "cometpos: " << file << ":" << found.lineNumber << ": "
                << found.names.front() << ": " << found.fault << '\n';
      status = 1;
      return std::nullopt;
    case Result::Ambiguous:
      std::cerr << "cometpos: '" << query << "' names " << found.names.size() << " comets in "
                << file << "; ask for one of:\n";
      break;
    case Result::NotFound:
      std::cerr << "cometpos: no comet '" << query << "' in " << file
                << (found.names.empty() ? "\n" : "; names that contain it:\n");
      break;
  }
  constexpr std::size_t kListed = 20;  // a list longer than a screen helps nobody
  for (std::size_t i = 0; i < found.names.size() && i < kListed; ++i) {
    std::cerr << "  " << found.names[i] << '\n';
  }
  if (found.names.size() > kListed) std::cerr << "  and " << found.names.size() - kListed << " more\n";
  status = 2;
  return std::nullopt;
}

// Writes a whole text to standard output: 0, or 1 with the reason on
// standard error. A reader that stops early ends it quietly.
int writeStandardOutput(std::string_view text) {
  cometpos::Channel out;
  out.fd = STDOUT_FILENO;
  cometpos::printString(out, text);
  if (cometpos::flushChannel(out) || out.error == EPIPE) return 0;
  return fail("cannot write standard output", out.error);
}

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);  // a closed pipe is reported as a write error
  const cometpos::ParsedArguments parsed = cometpos::parseArguments(argc, argv);
  switch (parsed.action) {
    case cometpos::ParsedArguments::Action::Help:
      return writeStandardOutput(cometpos::kHelpText);
    case cometpos::ParsedArguments::Action::Version:
      return writeStandardOutput("cometpos " COMETPOS_VERSION "\n");
    case cometpos::ParsedArguments::Action::Usage:
      std::cerr << "cometpos: " << parsed.error << " (cometpos --help lists the options)\n";
      return 2;
    case cometpos::ParsedArguments::Action::Run: break;
  }
  const cometpos::RunOptions& options = parsed.options;
  cometpos::RunSettings settings;
  settings.equinox2000 = options.equinox2000;
  settings.solveHyperbolas = options.solveHyperbolas;
  if (options.comet) {
    int status = 0;
    settings.comet = lookUpComet(options, status);
    if (!settings.comet) return status;
    settings.elementsFile = cometpos::printableText(options.elementsFile);
  }

  if (!standardChannelsOpen()) return fail("cannot write standard output", EBADF);
  if (options.table) {
    // The table is the record: standard output only, no printer copy. A
    // reader that stops early (head) ends it quietly.
    cometpos::Channel out;
    out.fd = STDOUT_FILENO;
    const cometpos::EphemerisRange range{options.from, options.to, options.step};
    if (cometpos::writeEphemeris(out, *settings.comet, settings.elementsFile, range, options.csv)) {
      return 0;
    }
    return out.error == EPIPE ? 0 : fail("cannot write standard output", out.error);
  }

  const int printerFd = ::open(kPrinterFile, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (printerFd < 0) return fail(std::string("cannot open ") + kPrinterFile, errno);

  cometpos::Io io;
  io.keyboard.fd = STDIN_FILENO;
  io.console.fd = STDOUT_FILENO;
  io.printer.fd = printerFd;
  io.console.flushedFirst = &io.printer;  // the printer copy is written before the screen shows it
  io.consoleIsTerminal = ::isatty(STDOUT_FILENO) == 1;
  io.diagnostics = &std::cerr;

  const cometpos::RunOutcome outcome = cometpos::runProgram(io, settings);
  if (io.printer.error != 0) return fail(std::string("cannot write ") + kPrinterFile, io.printer.error);
  if (::close(printerFd) != 0) return fail(std::string("cannot write ") + kPrinterFile, errno);
  if (io.console.error != 0) return fail("cannot write standard output", io.console.error);
  if (outcome == cometpos::RunOutcome::InputEnded) {
    std::cerr << "cometpos: the input ended before the dialogue was complete\n";
    return 1;
  }
  return 0;
}

// cometpos: binds the dialogue to the terminal and the printer file.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <string_view>

#include "app/driver.h"
#include "runtime/fd_stream.h"

namespace {

constexpr const char* kPrinterFile = "printer.txt";

constexpr std::string_view kHelp =
    "usage: cometpos [--help | --version]\n"
    "\n"
    "Where a comet stands in the sky. Asks on standard input for the comet's\n"
    "elements, then for one date after another:\n"
    "  perihelion date      YEAR, MONTH, DAY (fractional day from midnight;\n"
    "                       proleptic Gregorian, astronomical years, TT)\n"
    "  q                    perihelion distance, AU\n"
    "  e                    eccentricity (elliptic, parabolic or hyperbolic)\n"
    "  w, \u03A9, i              argument of perihelion, longitude of the ascending\n"
    "                       node, inclination; degrees, ecliptic and equinox 1950.0\n"
    "  requested date       YEAR, MONTH, DAY, then ANOTHER (Y/N): Y or y goes on\n"
    "\n"
    "For each date it writes the right ascension (hours, minutes to 0.1) and the\n"
    "declination (degrees, arc-minutes) of the mean equator and equinox J2000.0,\n"
    "astrometric without light time, and the distances from the Earth and the\n"
    "Sun in AU; OUT OF RANGE when the orbit cannot be solved for that date.\n"
    "Everything reported is also appended to printer.txt in the working\n"
    "directory, with a form feed before and after each run.\n"
    "\n"
    "Exit status: 0 done, 1 input ended early or an output failed, 2 bad usage.\n";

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

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    const std::string_view argument = argv[1];
    if (argc == 2 && argument == "--help") {
      std::cout << kHelp;
      return std::cout.flush() ? 0 : 1;
    }
    if (argc == 2 && argument == "--version") {
      std::cout << "cometpos 1.0.0\n";
      return std::cout.flush() ? 0 : 1;
    }
    std::cerr << "usage: cometpos [--help | --version]\n";
    return 2;
  }

  if (!standardChannelsOpen()) return fail("cannot write standard output", EBADF);
  std::signal(SIGPIPE, SIG_IGN);  // a closed pipe is reported as a write error
  std::ios::sync_with_stdio(false);

  const int printerFd = ::open(kPrinterFile, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (printerFd < 0) return fail(std::string("cannot open ") + kPrinterFile, errno);

  cometpos::FdOutBuf screenBuffer(STDOUT_FILENO);
  cometpos::FdOutBuf printerBuffer(printerFd);
  std::ostream screen(&screenBuffer);
  std::ostream printer(&printerBuffer);

  cometpos::Io io;
  io.keyboard = &std::cin;
  io.console.stream = &screen;
  io.printer.stream = &printer;
  io.consoleIsTerminal = ::isatty(STDOUT_FILENO) == 1;

  const cometpos::RunOutcome outcome = cometpos::runProgram(io);
  if (printerBuffer.error() != 0) {
    return fail(std::string("cannot write ") + kPrinterFile, printerBuffer.error());
  }
  if (::close(printerFd) != 0) return fail(std::string("cannot write ") + kPrinterFile, errno);
  if (screenBuffer.error() != 0) return fail("cannot write standard output", screenBuffer.error());
  if (outcome == cometpos::RunOutcome::InputEnded) {
    std::cerr << "cometpos: the input ended before the dialogue was complete\n";
    return 1;
  }
  return 0;
}

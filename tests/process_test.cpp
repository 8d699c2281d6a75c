// The program as a process: typed script on standard input, run in a fresh
// folder, standard output, standard error, printer.txt and the exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>

#include "tests/dialogue.h"
#include "tests/transcript_checks.h"
#ifdef COMETPOS_FAULT_SERVER
#include "tests/download/fault_server.h"
#endif

#if defined(__SANITIZE_ADDRESS__)
#define COMETPOS_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define COMETPOS_TEST_ASAN 1
#endif
#endif

namespace cometpos {
namespace {

namespace fs = std::filesystem;
using testing::kHalleyScript;
using testing::readFile;

const std::string kData = COMETPOS_TEST_DATA;

struct Result {
  std::string out, err;
  int status;
};

// Bytes that are no text, the same at every run.
std::string randomBytes(std::size_t count) {
  std::mt19937 random(25);
  std::string bytes(count, '\0');
  for (char& b : bytes) b = static_cast<char>(random() & 0xFFu);
  return bytes;
}

// An ASCII text in UTF-16, little-endian, after its byte-order mark.
std::string utf16(const std::string& text) {
  std::string wide = "\xFF\xFE";
  for (char c : text) wide.append({c, '\0'});
  return wide;
}

class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("cometpos-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
           "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the program in the folder; `redirect` replaces the usual standard
  // output redirection when given (for closed or broken outputs);
  // `environment` ("NAME=value ...") stands before the program.
  Result run(const std::string& typed, const std::string& arguments = "",
             const std::string& redirect = "> out.txt", const std::string& environment = "") {
    std::ofstream(dir / "in.txt", std::ios::binary) << typed;
    const std::string command = "cd '" + dir.string() + "' && " + environment + " '" COMETPOS_BINARY "' " + arguments +
                                " < in.txt " + redirect + " 2> err.txt";
    const int raw = std::system(command.c_str());
    return {readFile((dir / "out.txt").string()), readFile((dir / "err.txt").string()),
            WIFEXITED(raw) ? WEXITSTATUS(raw) : -1};
  }

  std::string printer() { return readFile((dir / "printer.txt").string()); }

#ifdef COMETPOS_FAULT_SERVER
  // The sample element file and list of codes served from the folder by
  // `server`: the arguments of an --update that fetches them; empty when the
  // server did not start.
  std::string servedUpdate(testing::FaultServer& server) {
    fs::create_directory(dir / "served");
    fs::copy_file(kData + "/CometEls_sample.txt", dir / "served" / "CometEls.txt");
    fs::copy_file(kData + "/../observer/data/ObsCodes-head.html", dir / "served" / "ObsCodes.html");
    if (!server.start((dir / "served").string())) return "";
    return "--update --elements-url " + server.base() + "/files/CometEls.txt --obscodes-url " + server.base() +
           "/files/ObsCodes.html";
  }
#endif

  fs::path dir;
};

// The same bytes as the dialogue in memory, and the printer file appended to.
TEST_F(ProcessTest, ScriptedRunAndAppendedPrinter) {
  const Result first = run(kHalleyScript);
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.err, "");
  EXPECT_EQ(first.out, readFile(kData + "/halley_console.txt"));
  const std::string paper = readFile(kData + "/halley_printer.txt");
  EXPECT_EQ(printer(), paper);
  EXPECT_EQ(run(kHalleyScript).status, 0);
  EXPECT_EQ(printer(), paper + paper);  // a second run appends, nothing is truncated
}

TEST_F(ProcessTest, InputEndingEarly) {
  const Result ended = run("1986\n2\n9.459\n");
  EXPECT_EQ(ended.status, 1);
  EXPECT_EQ(ended.out.substr(ended.out.size() - 34), "Perihelion Distance (q) ->       \n");
  EXPECT_EQ(ended.err, "cometpos: the input ended before the dialogue was complete\n");
  EXPECT_EQ(printer(), "\f");
  EXPECT_EQ(run("", "", "> out.txt <&-").status, 1);  // a closed standard input is an end
}

TEST_F(ProcessTest, PrinterThatCannotBeWritten) {
  fs::create_directory(dir / "printer.txt");
  const Result directory = run(kHalleyScript);
  EXPECT_EQ(directory.status, 1);
  EXPECT_EQ(directory.out, "");  // no prompt at all
  EXPECT_EQ(directory.err, "cometpos: cannot open printer.txt: Is a directory\n");
  fs::remove(dir / "printer.txt");

  fs::create_symlink("/dev/full", dir / "printer.txt");
  const Result full = run(kHalleyScript);
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "cometpos: cannot write printer.txt: No space left on device\n");
}

TEST_F(ProcessTest, ClosedStandardOutput) {
  const Result closed = run(kHalleyScript, "", ">&-");
  EXPECT_EQ(closed.status, 1);
  EXPECT_EQ(closed.err, "cometpos: cannot write standard output: Bad file descriptor\n");
  EXPECT_FALSE(fs::exists(dir / "printer.txt"));
}

// Lines no keyboard would send are refused like any other non-number.
TEST_F(ProcessTest, HostileTypedLines) {
  const std::string console = readFile(kData + "/halley_console.txt");
  const std::string paper = readFile(kData + "/halley_printer.txt");
  const std::string prompt = "YEAR          ";
  std::string expected = console;
  expected.insert(expected.find(prompt), prompt + "PLEASE TYPE A NUMBER\n");
  const std::string lines[] = {std::string(4 << 20, '7'), std::string(3 << 20, 'x'),
                               std::string("19\0" "86", 5), "\xff\xfe\xc0\x80 \xce"};
  for (const std::string& line : lines) {
    fs::remove(dir / "printer.txt");
    const Result run1 = run(line + "\n" + kHalleyScript);
    EXPECT_EQ(run1.status, 0);
    EXPECT_EQ(run1.out, expected);
    EXPECT_EQ(printer(), paper);
  }
}

// Standard output going to a reader that stops: a clear message, status 1,
// and every report printed so far complete on the printer.
TEST_F(ProcessTest, BrokenPipe) {
  std::string typed = "2000\n1\n1\n1\n0.5\n10\n20\n30\n";
  for (int day = 1; day <= 3000; ++day) typed += "2000\n1\n" + std::to_string(day) + "\nY\n";
  std::ofstream(dir / "in.txt", std::ios::binary) << typed;
  const std::string command = "cd '" + dir.string() + "' && ('" COMETPOS_BINARY
                              "' < in.txt 2> err.txt; echo $? > status.txt) | head -c 2000 > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(readFile((dir / "status.txt").string()), "1\n");
  EXPECT_EQ(readFile((dir / "err.txt").string()),
            "cometpos: cannot write standard output: Broken pipe\n");
  const std::string paper = printer();
  EXPECT_EQ(testing::transcriptFault({"", paper, RunOutcome::ChannelFailed}, false), "");
  EXPECT_NE(paper.find("Date:       1/1/2000"), std::string::npos);
}

// Killed with SIGKILL right after its n-th report: all n are on the printer.
TEST_F(ProcessTest, KilledAfterAReportLosesNothing) {
  int toChild[2], fromChild[2];
  ASSERT_EQ(::pipe(toChild), 0);
  ASSERT_EQ(::pipe(fromChild), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    ::dup2(toChild[0], STDIN_FILENO);
    ::dup2(fromChild[1], STDOUT_FILENO);
    for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) ::close(fd);
    ::execl(COMETPOS_BINARY, COMETPOS_BINARY, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(toChild[0]);
  ::close(fromChild[1]);
  const auto type = [&](const std::string& text) {
    ASSERT_EQ(::write(toChild[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  };
  type("1986\n2\n9.459\n0.587104\n0.967277\n111.8466\n58.1440\n162.2421\n1986\n1\n1\n");
  const int reports = 3;
  std::string screen;
  int seen = 0;
  char buffer[4096];
  while (seen < reports) {
    const ssize_t n = ::read(fromChild[0], buffer, sizeof buffer);
    ASSERT_GT(n, 0) << "the program ended early";
    screen.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t at = screen.find("ANOTHER (Y/N)   "); at != std::string::npos;
         at = screen.find("ANOTHER (Y/N)   ")) {
      screen.erase(0, at + 16);
      if (++seen < reports) type("Y\n1986\n" + std::to_string(seen + 1) + "\n1\n");
    }
  }
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(toChild[1]);
  ::close(fromChild[0]);
  EXPECT_TRUE(WIFSIGNALED(status));
  const std::string paper = printer();
  EXPECT_EQ(std::count(paper.begin(), paper.end(), '\f'), 1);  // the listing's; no closing one
  // Complete once the closing form feed a finished run would add is there.
  EXPECT_EQ(testing::transcriptFault({"", paper + "\f", RunOutcome::Completed}, false), "");
  for (int month = 1; month <= reports; ++month) {
    EXPECT_NE(paper.find("Date:       " + std::to_string(month) + "/1/1986"), std::string::npos);
  }
}

TEST_F(ProcessTest, HelpAndVersion) {
  const Result help = run("", "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: cometpos", 0), 0u);
  for (const char* option : {"--equinox", "--hyperbolic", "--comet", "--elements", "--update", "--timeout",
                             "--chart", "--field", "--chart-mag", "--dso-mag", "--fov", "--view", "--approaches",
                             "--within", "--plot", "--site", "--obscodes", "--columns", "--for", "--local-time",
                             "--two-body", "--nongrav"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  EXPECT_LE(std::count(help.out.begin(), help.out.end(), '\n'), 145);  // two screens, --goto's lines and the conflicts'
  EXPECT_EQ(run("", "-h").out, help.out);
  // The version and the licence; run from the build folder, where nothing
  // is installed, the licence is the sources'.
  const Result version = run("", "--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "cometpos " COMETPOS_VERSION "\nBSD-3-Clause licence; see LICENSE in the sources\n");
  EXPECT_FALSE(fs::exists(dir / "printer.txt"));
}

// Bad usage: status 2, one line on standard error, nothing else written and
// printer.txt not touched.
TEST_F(ProcessTest, UsageErrors) {
  const char* const cases[] = {
      "--frobnicate", "--equinox", "--equinox 1999", "--equinox=", "--comet", "--comet=",
      "--comet 1P --equinox 2000", "--equinox=1950 --comet=1P", "--elements x.txt", "extra",
      "--hyperbolic extra", "-x", "--hyperbolic=yes", "--timeout 5", "--update --timeout 0",
      "--update --timeout 1.5", "--update --timeout 86401", "--update --timeout=", "--update --comet 1P",
      "--update --csv", "--update=yes", "--update extra",
  };
  for (const char* arguments : cases) {
    SCOPED_TRACE(arguments);
    const Result bad = run(kHalleyScript, arguments);
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 1) << bad.err;
    EXPECT_EQ(bad.err.rfind("cometpos: ", 0), 0u) << bad.err;
    EXPECT_FALSE(fs::exists(dir / "printer.txt"));
  }
}

// A table's site: each wrong one refused with its status and one line
// naming what is wrong; the environment's site, and --site over it.
TEST_F(ProcessTest, SitesAndTheirErrors) {
  fs::copy_file(kData + "/CometEls_sample.txt", dir / "CometEls.txt");
  fs::copy_file(kData + "/../observer/data/ObsCodes-head.html", dir / "ObsCodes.html");
  std::ofstream(dir / "codes.txt", std::ios::binary)
      << "000   0.0000 0.62411 +0.77873 Greenwich\n"
      << "250                             Hubble Space Telescope\n"
      << "XYZ 400.0000 0.62411 +0.77873 Nowhere\n";
  std::ofstream(dir / "cr.txt", std::ios::binary) << "Code  Long.   cos      sin    Name\r"
                                                  << "000   0.0000 0.62411 +0.77873 Greenwich\r";
  std::ofstream(dir / "random.bin", std::ios::binary) << randomBytes(4096);
  std::ofstream(dir / "utf16.txt", std::ios::binary) << utf16("000   0.0000 0.62411 +0.77873 Greenwich\n");
  const std::string table = "--comet 12P --from 2024-04-01T20:00Z --to 2024-04-01T21:00Z --step 0.125 ";
  struct Case {
    std::string arguments, environment;
    int status;
    const char* message;  // the start of standard error's one line, or "" for none
  };
  const Case cases[] = {
      {"--site 91N,0", "", 2, "cometpos: --site '91N,0': site latitude beyond \u00B190\u00B0"},
      {"--site 0,-181", "", 2, "cometpos: --site '0,-181': site longitude outside -180\u00B0..360\u00B0"},
      {"--site 0,0,inf", "", 2, "cometpos: --site '0,0,inf': site height \"inf\" is not a number of metres"},
      {"--site 0,0,nan", "", 2, "cometpos: --site '0,0,nan': site height"},
      {"--site 'somewhere'", "", 2, "cometpos: --site 'somewhere': site \"somewhere\" is neither"},
      {"--site 10X,20E", "", 2, "cometpos: --site '10X,20E': site latitude \"10X\" takes N or S"},
      {"", "COMETPOS_SITE=1,2,3,4", 2, "cometpos: COMETPOS_SITE '1,2,3,4': site \"1,2,3,4\" is neither"},
      {"--site Z99", "", 2, "cometpos: --site Z99: observatory code \"Z99\" is not in the list (ObsCodes.html)"},
      {"--site 250 --obscodes codes.txt", "", 2,
       "cometpos: --site 250: observatory 250 (Hubble Space Telescope) has no fixed site"},
      {"--site xyz --obscodes codes.txt", "", 1,
       "cometpos: codes.txt: observatory XYZ: line 3 of the list is malformed: longitude outside 0..360"},
      {"--site 000 --obscodes none.html", "", 1, "cometpos: cannot read none.html: No such file or directory"},
      {"--site 000 --obscodes random.bin", "", 1, "cometpos: random.bin: no observatory lines in the text (line "},
      {"--site 000 --obscodes utf16.txt", "", 1,
       "cometpos: utf16.txt: no observatory lines in the text (line 1: does not start with a three-character code)"},
      {"--site 000 --obscodes cr.txt", "", 0, ""},
      {"--obscodes codes.txt", "", 2, "cometpos: --obscodes goes with a site (--site or COMETPOS_SITE)"},
      {"--site 1,2 --classic", "", 2, "cometpos: --site and --classic do not go together"},
      {"--site 1,2 --site 1,3", "", 2, "cometpos: --site is given twice"},
      {"", "", 2, "cometpos: a date ending in Z (UT) needs a site"},
      {"--site 000", "COMETPOS_SITE=nowhere", 0, ""},
      {"", "COMETPOS_SITE=000", 0, ""},
      {"--classic", "COMETPOS_SITE=nowhere", 2, "cometpos: a date ending in Z (UT) does not go with --classic"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments + " " + c.environment);
    const Result result = run("", table + c.arguments, "> out.txt", c.environment);
    EXPECT_EQ(result.status, c.status);
    if (c.status == 0) {
      EXPECT_EQ(result.err, "");
      EXPECT_NE(result.out.find("site 000 Greenwich, 51.47738\u00B0 N"), std::string::npos) << result.out;
      EXPECT_NE(result.out.find("date (UT)"), std::string::npos);
    } else {
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err.rfind(c.message, 0), 0u) << result.err;
      EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
  }
  // A list of codes beside a site given by its coordinates is not read
  // (a script may name one whatever the site is).
  for (const char* environment : {"", "COMETPOS_SITE=51.47738N,0"}) {
    SCOPED_TRACE(environment);
    const std::string site = *environment ? "" : "--site 51.47738N,0 ";
    const Result unused = run("", table + site + "--obscodes none.html", "> out.txt", environment);
    EXPECT_EQ(unused.status, 0) << unused.err;
    EXPECT_EQ(unused.err, "");
    EXPECT_NE(unused.out.find("site 51.47738\u00B0 N, 0.00000\u00B0 E, 0 m"), std::string::npos) << unused.out;
  }
  // Without a site, whatever the environment's site: the geocentric table, in TT.
  fs::create_directories(dir / "tests/data");
  fs::copy_file(kData + "/CometEls_sample.txt", dir / "tests/data/CometEls_sample.txt");
  const Result geocentric =
      run("", "--comet 12P --elements tests/data/CometEls_sample.txt --from 2024-04-01 --to 2024-04-30 --step 5 --classic",
          "> out.txt", "COMETPOS_SITE=000");
  EXPECT_EQ(geocentric.out, readFile(kData + "/table_12P.txt"));
}

// Command lines and files that a mistyped or hostile command brings: the
// exact message and status each gets, and nothing a terminal would act on.
TEST_F(ProcessTest, HostileCommandLinesAndFiles) {
  const std::string sample = readFile(kData + "/CometEls_sample.txt");
  std::ofstream(dir / "CometEls.txt", std::ios::binary) << sample;
  std::string huge = sample;
  huge.replace(huge.find("0012P") + 91, 4, "9e37");
  std::ofstream(dir / "huge.txt", std::ios::binary) << huge;
  std::string oldMac = sample;
  std::replace(oldMac.begin(), oldMac.end(), '\n', '\r');
  std::ofstream(dir / "cr.txt", std::ios::binary) << oldMac;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::ofstream(dir / "a\nb.txt", std::ios::binary) << sample;
  struct Case {
    const char* arguments;
    int status;
    std::string err;  // the whole of standard error
  };
  const Case cases[] = {
      {"--c 12P", 2, "cometpos: option '--c' is ambiguous: it could be '--comet', '--csv', '--columns', '--classic',"
                     " '--chart' or '--chart-mag' (cometpos --help lists the options)\n"},
      {"--h", 2, "cometpos: option '--h' is ambiguous: it could be '--help' or '--hyperbolic'"
                 " (cometpos --help lists the options)\n"},
      {"--e=2000", 2, "cometpos: option '--e' is ambiguous: it could be '--equinox', '--elements', '--export'"
                      " or '--elements-url' (cometpos --help lists the options)\n"},
      {"--obsc x.html --obscodes-url=https://example.org/ObsCodes.html", 2,
       "cometpos: --obscodes-url goes with --update (cometpos --help lists the options)\n"},
      {"--hyp --ele CometEls.txt --com 12P", 0, ""},
      {"--comet 12P --comet 1P", 2, "cometpos: --comet is given twice, as '12P' and as '1P'"
                                    " (cometpos --help lists the options)\n"},
      {"--equinox 2000 --equinox=1950", 2, "cometpos: --equinox is given twice, as '2000' and as"
                                           " '1950' (cometpos --help lists the options)\n"},
      {"--comet 12P --comet=12P --hyperbolic --hyperbolic", 0, ""},
      {"--comet \"$(printf '\\033]0;TITLE\\007\\033[2J')\"", 2, "cometpos: no comet '?]0;TITLE??[2J' in CometEls.txt\n"},
      {"--comet 12P --elements \"$(printf 'x\\033[2J\\302\\233')\"", 1,
       "cometpos: cannot read x?[2J?: No such file or directory\n"},
      {"--comet 12P --elements fifo", 1, "cometpos: cannot read fifo: not a regular file\n"},
      {"--comet 12P --elements huge.txt", 1,
       "cometpos: huge.txt:6: 12P/Pons-Brooks: absolute magnitude is out of range\n"},
      {"--comet 12P --elements cr.txt", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Result r = run("2024\n4\n1\nN\n", c.arguments);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
  }
  // The element file on standard input, where it is no regular file.
  const Result piped = run(sample, "--comet 2I --elements /dev/stdin --from 2020-01-01 --to 2020-01-01");
  EXPECT_EQ(piped.status, 0) << piped.err;
  // A file name with a line end in it stays on its line of the table's header.
  const Result table =
      run("", "--comet 12P --elements \"$(printf 'a\\nb.txt')\" --from 2024-04-01 --to 2024-04-01");
  EXPECT_EQ(table.status, 0) << table.err;
  EXPECT_EQ(testing::linesOf(table.out).at(1).rfind("elements of J2000.0 from a?b.txt, reference", 0), 0u);
  // --help and --version to an output that cannot take them say so.
  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    const Result full = run("", option, "> /dev/full");
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "cometpos: cannot write standard output: No space left on device\n");
    const Result closed = run("", option, ">&-");
    EXPECT_EQ(closed.status, 1);
    EXPECT_EQ(closed.err, "cometpos: cannot write standard output: Bad file descriptor\n");
  }
}

// A request for memory that fails (here under a limit of the address
// space, reading an element file of 60 MB) ends the program with one line
// and status 1, not an abort.
TEST_F(ProcessTest, OutOfMemoryIsOneLineAndStatusOne) {
#ifdef COMETPOS_TEST_ASAN
  GTEST_SKIP() << "the sanitizer reserves more address space than any limit here";
#endif
  std::ofstream(dir / "big.txt").close();
  fs::resize_file(dir / "big.txt", 60u << 20);
  for (const std::string arguments : {"--comet 12P --from 2024-04-01 --to 2024-04-02", "--night 2024-10-14 --site 35,-106"}) {
    SCOPED_TRACE(arguments);
    const Result ended = run("", "--elements big.txt " + arguments, "> out.txt", "ulimit -v 49152 &&");
    EXPECT_EQ(ended.status, 1);
    EXPECT_EQ(ended.out, "");
    EXPECT_EQ(ended.err, "cometpos: out of memory: a request for more memory failed; nothing more is done\n");
  }
}

// The night's lists hold one comet's integration at a time: an element file
// of 1,950 comets (the sample's, over and over), a night's list and a
// range's, and 60 orbits of periods of days whose integrations reach their
// limit of segments, each within 64 MB of address space, where keeping
// every comet's integration runs out of memory.
TEST_F(ProcessTest, NightListsKeepOneCometsIntegrationAtATime) {
#ifdef COMETPOS_TEST_ASAN
  GTEST_SKIP() << "the sanitizer reserves more address space than any limit here";
#endif
  const std::string sample = readFile(kData + "/CometEls_sample.txt");
  std::string repeated;
  for (int k = 0; k < 150; ++k) repeated += sample;
  std::ofstream(dir / "many.txt", std::ios::binary) << repeated;
  std::ofstream shortPeriods(dir / "short.txt", std::ios::binary);
  for (int k = 0; k < 60; ++k) {
    char line[200];
    std::snprintf(line, sizeof line, "%-14s2015 03 %7.4f %9.6f %9.6f %9.4f %9.4f %9.4f  20150310   5.0  4.0  %-56s\n",
                  (std::to_string(k + 1) + "P").c_str(), 1.0 + 0.4 * k, 0.03 + 0.0008 * k, 0.1 + 0.006 * k,
                  6.0 * k, 3.0 * k, 0.5 * k, (std::to_string(k + 1) + "P/Short").c_str());
    shortPeriods << line;
  }
  shortPeriods.close();
  const std::pair<std::string, std::string> cases[] = {
      {"--elements many.txt --night 2024-10-14 --site 35,-106", "\nC/2023 A3 (Tsuchinshan-ATLAS) "},
      {"--elements many.txt --night 2024-10-14 --for 2 --site 35,-106", "\nC/2023 A3 (Tsuchinshan-ATLAS) "},
      {"--elements short.txt --night 2025-03-01 --site 48.21,16.37,200", "\n60 comets of the file without a place"},
  };
  for (const auto& [arguments, listed] : cases) {
    SCOPED_TRACE(arguments);
    const Result night = run("", arguments, "> out.txt", "ulimit -v 65536 &&");
    EXPECT_EQ(night.status, 0) << night.err;
    EXPECT_NE(night.out.find(listed), std::string::npos) << night.out;
  }
}

// Typed lines of any length: an endless line (no line end ever) is read
// without being kept, memory stays small, and the line is refused as text.
TEST_F(ProcessTest, EndlessTypedLineIsNotKept) {
#ifdef COMETPOS_TEST_ASAN
  GTEST_SKIP() << "the sanitizer's shadow memory is not the program's";
#endif
  int input[2];
  ASSERT_EQ(::pipe(input), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(input[0], STDIN_FILENO);
    ::close(input[1]);
    const std::string out = (dir / "out.txt").string();
    if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen("/dev/null", "w", stderr) ||
        ::chdir(dir.c_str()) != 0) {
      ::_exit(127);
    }
    ::execl(COMETPOS_BINARY, COMETPOS_BINARY, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(input[0]);
  const std::string sevens(1 << 20, '7');
  for (int n = 0; n < 64; ++n) {
    ASSERT_EQ(::write(input[1], sevens.data(), sevens.size()), static_cast<ssize_t>(sevens.size()));
  }
  // The program has read all but what the pipe holds: its peak so far, with
  // the shared libraries it has loaded (libcurl only when it downloads) and
  // the pages of its own 9 MB it touched: far below the 64 MiB typed.
  const std::string status = readFile("/proc/" + std::to_string(child) + "/status");
  const std::size_t at = status.find("VmHWM:");
  ASSERT_NE(at, std::string::npos);
  EXPECT_LT(std::stol(status.substr(at + 6)), 16 * 1024)
      << status.substr(at, 30);  // kB
  ::close(input[1]);
  int raw = 0;
  ASSERT_EQ(::waitpid(child, &raw, 0), child);
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  EXPECT_EQ(readFile((dir / "out.txt").string()),
            "Perihelion DATE:              \n\nYEAR          PLEASE TYPE A NUMBER\nYEAR          \n");
}

// The report lines of a run: everything from the first right ascension on.
std::string reportOf(const std::string& console) {
  const std::size_t at = console.find("RIGHT ASCENSION");
  return at == std::string::npos ? "" : console.substr(at);
}

// C/1995 O1 from the sample file and the same J2000.0 elements typed give
// the same report: the place the ephemeris of its orbit gives for 2020 May
// 31, 0h (23h59m16.6s, -84 deg 46' 58", 43.266 AU).
TEST_F(ProcessTest, ElementsOfJ2000FromTheFileOrTyped) {
  const std::string file = "'" + kData + "/CometEls_sample.txt'";
  const Result fromFile = run("2020\n5\n31\nN\n", "--comet C/1995\\ O1 --elements " + file);
  EXPECT_EQ(fromFile.status, 0) << fromFile.err;
  EXPECT_EQ(fromFile.err, "");
  EXPECT_EQ(fromFile.out.rfind("C/1995 O1 (Hale-Bopp)\n", 0), 0u);
  const std::string expected =
      "RIGHT ASCENSION    23 HRS 59.3 MINS\nDECLINATION       -84 DEG 47 MINS\n"
      "COMET -> EARTH DISTANCE:  43.2665\n";
  EXPECT_EQ(reportOf(fromFile.out).rfind(expected, 0), 0u) << fromFile.out;
  EXPECT_NE(printer().find("MPC106342"), std::string::npos);

  const Result typed = run("1997\n3\n29.6333\n0.916241\n0.994928\n130.6448\n283.3593\n88.9908\n"
                           "2020\n5\n31\nN\n", "--equinox=2000");
  EXPECT_EQ(typed.status, 0);
  EXPECT_EQ(reportOf(typed.out), reportOf(fromFile.out));
  const Result classic = run("1997\n3\n29.6333\n0.916241\n0.994928\n130.6448\n283.3593\n88.9908\n"
                             "2020\n5\n31\nN\n", "--equinox 1950");
  EXPECT_NE(reportOf(classic.out), reportOf(typed.out));
}

// What can go wrong with the element file: status 1 and the file and reason
// when it cannot be read or the comet's line is malformed, status 2 and the
// names when the query names none or several. printer.txt is not touched.
TEST_F(ProcessTest, ElementFileErrors) {
  const std::string sample = readFile(kData + "/CometEls_sample.txt");
  std::string malformed = sample;
  malformed.replace(malformed.find("0.780788"), 8, "0.78o788");
  std::ofstream(dir / "bad.txt", std::ios::binary) << malformed;
  std::ofstream(dir / "twice.txt", std::ios::binary) << sample << sample;
  std::string many;
  for (int n = 0; n < 25; ++n) many += sample;
  std::ofstream(dir / "many.txt", std::ios::binary) << many;
  std::string renamed = sample.substr(sample.find("    CK23A030"));
  renamed = renamed.substr(0, renamed.find('\n') + 1);
  renamed.replace(renamed.find("Tsuchinshan-ATLAS)"), 18, "Other)           ");
  std::ofstream(dir / "two.txt", std::ios::binary) << sample << renamed;
  std::ofstream(dir / "CometEls.txt", std::ios::binary) << sample;
  fs::create_directory(dir / "folder");
  std::ofstream(dir / "blank.txt") << "\n  \r\n";
  // Files that are no element files: random bytes, the sample in UTF-16;
  // and the sample after a byte-order mark, which is one.
  std::ofstream(dir / "random.bin", std::ios::binary) << randomBytes(4096);
  std::ofstream(dir / "utf16.txt", std::ios::binary) << utf16(sample);
  std::ofstream(dir / "bom.txt", std::ios::binary) << "\xEF\xBB\xBF" << sample;
  struct Case {
    const char* arguments;
    int status;
    const char* err;  // how standard error starts
  };
  const Case cases[] = {
      {"--comet 12P --elements blank.txt", 1, "cometpos: blank.txt: not an element file: it is empty\n"},
      {"--comet 12P --elements random.bin", 1, "cometpos: random.bin: not an element file: "},
      {"--comet 12P --elements utf16.txt", 1,
       "cometpos: utf16.txt: not an element file: 14 of 14 lines are not a comet's elements (line 1: "},
      {"--comet C/2019Y4-A --elements bom.txt", 0, ""},
      {"--comet 12P --elements missing.txt", 1,
       "cometpos: cannot read missing.txt: No such file or directory\n"},
      {"--comet 12P --elements folder", 1, "cometpos: cannot read folder: Is a directory\n"},
      {"--comet 12P --elements bad.txt", 1,
       "cometpos: bad.txt:6: 12P/Pons-Brooks: perihelion distance is not a number\n"},
      {"--comet 1P --elements bad.txt", 0, ""},
      {"--comet 12P --elements twice.txt", 0,
       "cometpos: twice.txt has 12P/Pons-Brooks on lines 6 and 19; line 19 is used, epoch 20240907"
       " (the latest)\n"},
      {"--comet 1P --elements many.txt", 0, "cometpos: many.txt has 1P/Halley on lines 5, 18, 31, "},
      {"--comet C/2023A3 --elements two.txt", 2,
       "cometpos: 'C/2023A3' names 2 comets in two.txt; ask for one of:\n"
       "  C/2023 A3 (Tsuchinshan-ATLAS)\n  C/2023 A3 (Other)\n"},
      {"--comet Borisov", 0, ""},
      {"--comet ATLAS", 2, "cometpos: 'ATLAS' names 3 comets in CometEls.txt (it is part of their names); ask for one of:\n"
                           "  C/2019 Y4-A (ATLAS)\n  C/2019 Y4-B (ATLAS)\n  C/2023 A3 (Tsuchinshan-ATLAS)\n"},
      {"--comet schwassmann", 2,
       "cometpos: 'schwassmann' names 2 comets in CometEls.txt (it is part of their names); ask for one of:\n"
       "  73P/Schwassmann-Wachmann\n  73P-B/Schwassmann-Wachmann\n"},
      {"--comet 3I", 2, "cometpos: no comet '3I' in CometEls.txt\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    fs::remove(dir / "printer.txt");
    const Result r = run("2024\n4\n1\nN\n", c.arguments);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
    EXPECT_EQ(fs::exists(dir / "printer.txt"), c.status == 0);
    EXPECT_LE(std::count(r.err.begin(), r.err.end(), '\n'), 22);  // at most 20 names listed
  }
}

// A table: standard output only, no printer.txt and no dialogue; a reader
// that stops early (head) ends it quietly with status 0.
TEST_F(ProcessTest, TableOnStandardOutput) {
  const std::string comet = "--comet 12P --elements '" + kData + "/CometEls_sample.txt' ";
  const Result text = run("", comet + "--from 2024-04-01 --to 2024-04-30");
  EXPECT_EQ(text.status, 0);
  EXPECT_EQ(text.err, "");
  EXPECT_EQ(std::count(text.out.begin(), text.out.end(), '\n'), 6 + 30);  // the header says the motion and the law of m1 too
  EXPECT_EQ(text.out.rfind("12P/Pons-Brooks\n", 0), 0u);
  EXPECT_FALSE(fs::exists(dir / "printer.txt"));

  std::ofstream(dir / "in.txt") << "";
  const std::string command = "cd '" + dir.string() + "' && ('" COMETPOS_BINARY "' " + comet +
                              "--from 2000-01-01 --to 2100-01-01 --step 0.01 --csv 2> err.txt;"
                              " echo $? > status.txt) | head -3 > head.txt";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(readFile((dir / "status.txt").string()), "0\n");
  // A century from the elements' epoch of 2024-09-07: 2100-01-01 is 75.3 years from it.
  EXPECT_EQ(readFile((dir / "err.txt").string()),
            "cometpos: dates up to 75.3 years from the elements' epoch 20240907: the place's error grows with the gap\n");
  EXPECT_EQ(readFile((dir / "head.txt").string()).rfind("date,jd_tt,", 0), 0u);

  fs::remove(dir / "full.txt");
  const Result full = run("", comet + "--from 2024-01-01 --to 2025-01-01 --step 0.01", "> /dev/full");
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "cometpos: cannot write standard output: No space left on device\n");

  // A comet on its way into the Sun: every date has its row, those past the
  // plunge without a place, and one line on standard error says why.
  std::ofstream(dir / "diver.txt") << "    CK24S010  2024 09 27.0000  0.002000  0.999900   10.0000   20.0000   30.0000"
                                      "  20240907  10.0  4.0  C/2024 S1 (Diver)\n";
  const Result diver = run("", "--comet C/2024S1 --elements diver.txt --from 2024-09-07 --to 2024-10-27 --step 10");
  EXPECT_EQ(diver.status, 0);
  EXPECT_EQ(diver.err, "cometpos: 4 rows have no place, from 2024-09-27 00:00 TT: the path passes inside the Sun\n");
  EXPECT_EQ(std::count(diver.out.begin(), diver.out.end(), '\n'), 6 + 6);
  EXPECT_NE(diver.out.find("2024-09-27 00:00    OUT OF RANGE\n"), std::string::npos) << diver.out;
  EXPECT_EQ(run("", "--comet C/2024S1 --elements diver.txt --from 2024-09-07 --to 2024-10-27 --two-body").err, "");
}

// The night as a process: the comet's, the list's, a site's code that is
// not in the list, a full standard output.
TEST_F(ProcessTest, NightOnStandardOutput) {
  const std::string elements = "--elements '" + kData + "/CometEls_sample.txt' ";
  const std::string sample = readFile(kData + "/CometEls_sample.txt");
  // The sample's comets with a magnitude whose elements' epoch (columns
  // 82-89, YYYYMMDD) lies more than a year from the night of 2024-10-14:
  // the list says how many in one line.
  int far = 0;
  std::istringstream sampleLines(sample);
  for (std::string l; std::getline(sampleLines, l);) {
    if (l.size() < 95 || l.substr(91, 4) == "    ") continue;
    const int year = std::stoi(l.substr(81, 4)), month = std::stoi(l.substr(85, 2)), day = std::stoi(l.substr(87, 2));
    const double epochYears = year + (month - 1) / 12.0 + (day - 1) / 365.25;
    far += std::fabs(2024.0 + (288.0 - 1.0) / 366.0 - epochYears) > 1.0 + 2.0 / 365.25 ? 1 : 0;
  }
  ASSERT_GT(far, 1);
  const std::string farLine = "cometpos: " + std::to_string(far) +
                              " comets' elements have their epoch more than a year from the night: their places' "
                              "errors grow with the gap\n";
  const Result comet = run("", elements + "--night 2024-10-14 --comet 12P --site 35,-106.6 --csv");
  EXPECT_EQ(comet.status, 0);
  EXPECT_EQ(comet.err, "");
  EXPECT_EQ(comet.out.rfind("event,time_ut,", 0), 0u);
  const Result list = run("", elements + "--night 2024-10-14", "> out.txt", "TZ=UTC COMETPOS_SITE=35,-106.6");
  EXPECT_EQ(list.status, 0);
  EXPECT_NE(list.out.find("\nC/2023 A3 (Tsuchinshan-ATLAS) "), std::string::npos) << list.out;
  // A comet's night two years before its elements' epoch: 2022-10-14 is 694
  // days, 1.9 years, before 2024-09-07.
  const Result early = run("", elements + "--night 2022-10-14 --comet 12P --site 35,-106.6", "> out.txt");
  EXPECT_EQ(early.status, 0);
  EXPECT_EQ(early.err,
            "cometpos: dates up to 1.9 years from the elements' epoch 20240907: the place's error grows with the gap\n");
  EXPECT_EQ(early.out.rfind("12P/Pons-Brooks\nm1 from the element file's law: H 5.0, n 6.0\ndates up to 1.9 years from the elements' epoch 20240907: the place's "
                            "error grows with the gap\nnight of 2022-10-14 at ", 0),
            0u)
      << early.out;
  const Result unknown =
      run("", elements + "--night 2024-10-14 --site Z99 --obscodes '" + kData + "/../observer/data/ObsCodes-head.html'");
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(std::count(unknown.err.begin(), unknown.err.end(), '\n'), 1) << unknown.err;
  const Result full = run("", elements + "--night 2024-10-14 --site 35,-106.6", "> /dev/full");
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, farLine + "cometpos: cannot write standard output: No space left on device\n");
  const Result noSite = run("", elements + "--night 2024-10-14");
  EXPECT_EQ(noSite.status, 2);
  EXPECT_EQ(noSite.err.rfind("cometpos: --night needs a site", 0), 0u) << noSite.err;
  // A file that is not an element file gives no list, but says so; one
  // with a few lines that are not comets gives the list of the others and
  // counts them. A byte-order mark is no part of the first line.
  std::string oneBad = sample;
  oneBad.replace(oneBad.find("0.780788"), 8, "0.78o788");
  std::ofstream(dir / "words.txt") << "root:x:0:0:root:/root:/bin/bash\nanother line\n";
  std::ofstream(dir / "onebad.txt", std::ios::binary) << "\xEF\xBB\xBF" << oneBad;
  std::ofstream(dir / "bom.txt", std::ios::binary) << "\xEF\xBB\xBF" << sample;
  struct Case {
    const char* file;
    int status;
    std::string err;  // the whole of standard error
  };
  const Case files[] = {
      {"words.txt", 1,
       "cometpos: words.txt: not an element file: 2 of 2 lines are not a comet's elements (line 1: perihelion "
       "year is not a number)\n"},
      {"onebad.txt", 0,
       "cometpos: onebad.txt: 1 of 13 lines are not a comet's elements and are left out (line 6: perihelion "
       "distance is not a number)\n" + farLine},  // the line left out is of 2024
      {"bom.txt", 0, farLine},
  };
  for (const Case& c : files) {
    SCOPED_TRACE(c.file);
    const Result r = run("", "--elements " + std::string(c.file) + " --night 2024-10-14 --site 35,-106.6");
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out.find("\nC/2023 A3 (Tsuchinshan-ATLAS) ") != std::string::npos, c.status == 0) << r.out;
  }
}

// Bad tables: status 2 and one line, before anything is read or written.
TEST_F(ProcessTest, TableUsageErrors) {
  const std::string comet = "--comet 12P --elements '" + kData + "/CometEls_sample.txt' ";
  const std::string cases[] = {
      comet + "--from 2024-04-01",
      comet + "--to 2024-04-01",
      "--from 2024-04-01 --to 2024-04-02",
      comet + "--from 2024-04-31 --to 2024-05-02",
      comet + "--from 2024-4-1T --to 2024-05-02",
      comet + "--from 2024-02-30 --to 2024-05-02",
      comet + "--from 2024-04-01T12:00:60 --to 2024-05-02",
      comet + "--from 2024-04-01T1200 --to 2024-05-02",
      comet + "--from yesterday --to 2024-05-02",
      comet + "--from 2024-04-01T24:00 --to 2024-05-02",
      comet + "--from 2024-04-01 12:00 --to 2024-05-02",
      comet + "--from 2024-04-02 --to 2024-04-01",
      comet + "--from 2024-04-01 --to 2024-05-01 --step 0",
      comet + "--from 2024-04-01 --to 2024-05-01 --step -1",
      comet + "--from 2024-04-01 --to 2024-05-01 --step nan",
      comet + "--from 2024-04-01 --to 2024-05-01 --step 1e999",
      comet + "--from 2024-04-01 --to 2024-05-01 --step 1x",
      comet + "--from 2024-04-01 --to 2024-05-01 --step h",
      comet + "--from 2024-04-01 --to 2024-05-01 --step 1e-300s",
      comet + "--from 2024-04-01 --to 2024-05-01 --magnitude 5",
      comet + "--from 2024-04-01 --to 2024-05-01 --magnitude 5,x",
      comet + "--magnitude 5,4",
      comet + "--from 0001-01-01 --to 9999-12-31 --step 0.0001",
      comet + "--csv",
      "--step 2",
      comet + "--classic",
      "--classic",
      comet + "--chart c.svg",
      comet + "--from 2024-04-01 --to 2024-05-01 --chart ''",
      comet + "--from 2024-04-01 --to 2024-05-01 --plot c.svg --chart c.svg",
      comet + "--from 2024-04-01 --to 2024-05-01 --field 40",
      comet + "--from 2024-04-01 --to 2024-05-01 --chart c.svg --field 0.4",
      comet + "--from 2024-04-01 --to 2024-05-01 --chart c.svg --field 121",
      comet + "--from 2024-04-01 --to 2024-05-01 --chart c.svg --field wide",
      comet + "--from 2024-04-01 --to 2024-05-01 --chart c.svg --chart-mag 12.1",
      comet + "--from 2024-04-01 --to 2024-05-01 --chart c.svg --fov 20x",
      comet + "--from 2024-04-01 --to 2024-05-01 --chart c.svg --view flipped",
      comet + "--from 2024-04-01 --to 2024-05-01 --plot c.svg --view mirrored",
      comet + "--from 2024-04-01 --to 2024-05-01 --approaches --classic",
      comet + "--from 2024-04-01 --to 2024-05-01 --within 30",
      comet + "--from 2024-04-01 --to 2024-05-01 --chart c.svg --chart-mag nan",
      comet + "--from 2024-01-01 --to 2024-12-31 --step 0.01 --plot c.svg",
      comet + "--from 2024-04-01 --for 1d --columns ra_deg,nope --chart c.svg",
      comet + "--from 2024-04-01 --for 1d --columns alt_deg",
      comet + "--from 2024-04-01 --for 1d --to 2024-04-03",
      comet + "--from 2024-04-01 --for 1y",
      comet + "--from 2024-04-01 --for 1d --local-time",
  };
  for (const std::string& arguments : cases) {
    SCOPED_TRACE(arguments);
    const Result bad = run("", arguments);
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 1) << bad.err;
    EXPECT_FALSE(fs::exists(dir / "printer.txt"));
    EXPECT_FALSE(fs::exists(dir / "c.svg"));
  }
}

// Without --elements the element file of the working directory, else the
// data folder's; the table names the file it read, and an old one brings
// one line on standard error. --update without a data folder fails at once.
TEST_F(ProcessTest, ElementFileOfTheWorkingDirectoryOrTheDataFolder) {
  const std::string sample = readFile(kData + "/CometEls_sample.txt");
  const fs::path data = dir / "data" / "cometpos";
  const std::string table = "--comet 12P --from 2024-04-01 --to 2024-04-02";
  ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);

  Result r = run("", table);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "cometpos: no CometEls.txt in the working directory or in " + data.string() +
                       "; cometpos --update downloads it, --elements FILE names another\n");

  fs::create_directories(data);
  std::ofstream(data / "CometEls.txt", std::ios::binary) << sample;
  r = run("", table);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find((data / "CometEls.txt").string()), std::string::npos) << r.out;

  fs::last_write_time(data / "CometEls.txt",
                      fs::file_time_type::clock::now() - std::chrono::hours(24 * 45 + 1));
  r = run("", table);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "cometpos: " + (data / "CometEls.txt").string() +
                       " is 45 days old; cometpos --update downloads a fresh one\n");
  // Named with --elements, the same file says nothing of its age.
  r = run("", table + " --elements '" + (data / "CometEls.txt").string() + "'");
  EXPECT_EQ(r.err, "");

  std::ofstream(dir / "CometEls.txt", std::ios::binary) << sample;
  fs::last_write_time(dir / "CometEls.txt", fs::last_write_time(data / "CometEls.txt"));
  r = run("2024\n4\n1\nN\n", "--comet 12P");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "cometpos: CometEls.txt is 45 days old; cometpos --update downloads a fresh one"
                   " into " + data.string() + " (used when the working directory has none)\n");
  EXPECT_NE(printer().find("CometEls.txt"), std::string::npos);
  EXPECT_EQ(printer().find(data.string()), std::string::npos);

  ::unsetenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  const std::string savedHome = home ? home : "";
  ::setenv("HOME", "relative", 1);
  r = run("", "--update --timeout 5");
  if (home) {
    ::setenv("HOME", savedHome.c_str(), 1);
  } else {
    ::unsetenv("HOME");
  }
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "cometpos: cannot update: no data folder (neither XDG_DATA_HOME nor HOME is an "
                   "absolute path)\n");
}

// --update stars from a local copy as a whole process: a copy of the
// catalogue's first records only is refused for its count, and nothing is
// written into the data folder; a chart then says it has the Hipparcos
// stars only.
TEST_F(ProcessTest, UpdateStarsFromALocalCopy) {
  const std::string records =
      "0001 00008 1| |  2.31750494|  2.23184345|  -16.3|   -9.0| 68| 73| 1.7| 1.8|1958.89|1951.94| 4|1.0|1.0|0.9|1.0|"
      "12.146|0.158|12.146|0.223|999| |         |  2.31754222|  2.23186444|1.67|1.54| 88.0|100.8| |-0.2\n"
      "0001 00033 1|X|            |            |       |       |   |   |    |    |       |       |  |   |   |   |   |"
      "12.512|0.228|      |     |  5|T|         |  1.58432611|  0.94286667|1.69|1.58|115.5|125.1| | 0.0\n";
  std::ofstream(dir / "tyc2.dat") << records;
  const std::string data = "XDG_DATA_HOME='" + (dir / "data").string() + "'";
  const Result short_ = run("", "--update stars --stars tyc2.dat", "> out.txt", data);
  EXPECT_EQ(short_.status, 1);
  EXPECT_EQ(short_.out, "");
  EXPECT_EQ(short_.err, "cometpos: cannot update the stars: tyc2.dat: 2 records, not the catalogue's 2539913\n");
  EXPECT_FALSE(fs::exists(dir / "data" / "cometpos" / "tycho2.stars"));
  std::ofstream(dir / "tyc2.dat", std::ios::app) << "0001 00041 1|X|\n";
  const Result bad = run("", "--update stars --stars tyc2.dat", "> out.txt", data);
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err, "cometpos: cannot update the stars: tyc2.dat: line 3: 15 bytes, not 206\n");
  const Result usage = run("", "--update --stars tyc2.dat", "> out.txt", data);
  EXPECT_EQ(usage.status, 2);
  EXPECT_EQ(usage.err, "cometpos: --stars goes with --update stars (cometpos --help lists the options)\n");
  const Result chart = run("", "--comet 12P --elements '" + kData + "/CometEls_sample.txt' --from 2024-02-01 "
                               "--to 2024-02-05 --chart c.svg --field 2", "> out.txt", data);
  EXPECT_EQ(chart.status, 0);
  EXPECT_EQ(chart.err, "cometpos: --chart: Hipparcos stars only (no reduced Tycho-2 file): cometpos --update stars "
                       "adds Tycho-2 to V 12\n");
  EXPECT_NE(readFile((dir / "c.svg").string()).find("Hipparcos stars only"), std::string::npos);
}

// Pictures beside a table: the table unchanged on standard output, each
// picture written whole and renamed into place (no temporary file left); a
// folder that cannot be written leaves no picture and says so on one line.
TEST_F(ProcessTest, TableWithPictures) {
  const std::string table = "--comet 12P --elements '" + kData + "/CometEls_sample.txt' "
                            "--from 2024-02-01 --to 2024-05-01 ";
  const Result plain = run("", table);
  ASSERT_EQ(plain.status, 0);
  std::ofstream(dir / "chart.svg") << "old";
  // A data folder without the reduced Tycho-2 file: the chart says so, on standard error too.
  const std::string noStars = "XDG_DATA_HOME=/nonexistent";
  const std::string hipparcosOnly =
      "cometpos: --chart: Hipparcos stars only (no reduced Tycho-2 file): cometpos --update stars adds Tycho-2 to "
      "V 12\n";
  const Result pictures = run("", table + "--chart chart.svg --plot=graph.svg --field 60", "> out.txt", noStars);
  EXPECT_EQ(pictures.status, 0);
  EXPECT_EQ(pictures.err, hipparcosOnly);
  EXPECT_EQ(pictures.out, plain.out);
  for (const char* name : {"chart.svg", "graph.svg"}) {
    const std::string svg = readFile((dir / name).string());
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u) << name;
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n") << name;
  }
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 5u);  // in.txt, out.txt, err.txt and the two pictures

  fs::create_directories(dir / "locked");
  ::chmod((dir / "locked").c_str(), 0555);
  // A picture that cannot be created is refused before the table, as a
  // usage error.
  const Result refused = run("", table + "--chart locked/chart.svg", "> out.txt", noStars);
  if (::geteuid() != 0) {  // root writes anywhere
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "cometpos: --chart 'locked/chart.svg' cannot be created: locked: Permission denied: nothing "
                           "written\n");
    EXPECT_TRUE(fs::is_empty(dir / "locked"));
  }
  const Result missing = run("", table + "--chart none/chart.svg", "> out.txt", noStars);
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "cometpos: --chart 'none/chart.svg' cannot be created: none: No such file or directory: "
                         "nothing written\n");
  EXPECT_FALSE(fs::exists(dir / "none"));
  ::chmod((dir / "locked").c_str(), 0755);

  // A picture named as the element file would replace the elements.
  const std::string elements = readFile(kData + "/CometEls_sample.txt");
  std::ofstream(dir / "els.txt") << elements;
  const Result onto = run("", "--comet 12P --elements els.txt --from 2024-02-01 --to 2024-02-02 --plot ./els.txt");
  EXPECT_EQ(onto.status, 2);
  EXPECT_EQ(onto.out, "");
  EXPECT_EQ(onto.err, "cometpos: --plot './els.txt' is the element file: nothing written\n");
  EXPECT_EQ(readFile((dir / "els.txt").string()), elements);
}

// A picture never replaces a file the run reads (the element file, the list
// of observatory codes however it was found), nor the other picture,
// whatever the names' spelling: status 2, one line, nothing written.
TEST_F(ProcessTest, PicturesReplaceNoFileTheRunReads) {
  const std::string elements = readFile(kData + "/CometEls_sample.txt");
  const std::string codes = readFile(kData + "/../observer/data/ObsCodes-head.html");
  const fs::path data = dir / "data" / "cometpos";
  fs::create_directories(data);
  fs::create_directory(dir / "sub");
  std::ofstream(dir / "els.txt", std::ios::binary) << elements;
  for (const fs::path& list : {dir / "codes.html", dir / "ObsCodes.html", data / "ObsCodes.html"}) {
    std::ofstream(list, std::ios::binary) << codes;
  }
  const std::string table = "--comet 12P --elements els.txt --from 2024-04-01 --to 2024-04-03 ";
  const std::string inData = "XDG_DATA_HOME='" + (dir / "data").string() + "'";
  struct Case {
    std::string arguments, environment, err;
  };
  const Case cases[] = {
      {"--site 000 --obscodes codes.html --chart codes.html", "",
       "cometpos: --chart 'codes.html' is the list of observatory codes: nothing written\n"},
      {"--site 000 --obscodes ./codes.html --plot sub/../codes.html", "",
       "cometpos: --plot 'sub/../codes.html' is the list of observatory codes: nothing written\n"},
      {"--site 000 --plot ObsCodes.html", "",
       "cometpos: --plot 'ObsCodes.html' is the list of observatory codes: nothing written\n"},
      {"--chart ./ObsCodes.html", "COMETPOS_SITE=000",
       "cometpos: --chart './ObsCodes.html' is the list of observatory codes: nothing written\n"},
      {"--site 1,2 --obscodes codes.html --plot ./codes.html", "",
       "cometpos: --plot './codes.html' is the list of observatory codes: nothing written\n"},
      {"--chart x.svg --plot ./x.svg", "", "cometpos: --chart 'x.svg' and --plot './x.svg' are the same file: nothing written\n"},
      {"--chart sub/../x.svg --plot x.svg", "",
       "cometpos: --chart 'sub/../x.svg' and --plot 'x.svg' are the same file: nothing written\n"},
      {"--chart sub/../els.txt", "", "cometpos: --chart 'sub/../els.txt' is the element file: nothing written\n"},
      {"--chart sub/../out.txt", "", "cometpos: --chart 'sub/../out.txt' is standard output: nothing written\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Result refused = run("", table + c.arguments, "> out.txt", c.environment);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, c.err);
    EXPECT_FALSE(fs::exists(dir / "x.svg"));
  }
  // The data folder's list, when the working directory has none.
  fs::remove(dir / "ObsCodes.html");
  const Result folder = run("", table + "--site 000 --chart data/cometpos/../cometpos/ObsCodes.html", "> out.txt", inData);
  EXPECT_EQ(folder.status, 2);
  EXPECT_EQ(folder.err, "cometpos: --chart 'data/cometpos/../cometpos/ObsCodes.html' is the list of observatory codes:"
                        " nothing written\n");
  for (const fs::path& list : {dir / "codes.html", data / "ObsCodes.html"}) EXPECT_EQ(readFile(list), codes);
  EXPECT_EQ(readFile(dir / "els.txt"), elements);
  // Two files, each beside what was read.
  const Result both = run("", table + "--site 000 --chart x.svg --plot sub/x.svg", "> out.txt", inData);
  EXPECT_EQ(both.status, 0) << both.err;
  EXPECT_TRUE(fs::exists(dir / "x.svg") && fs::exists(dir / "sub" / "x.svg"));
}

// Every file the run may read is kept from the pictures however it would be
// found (the lists of observatory codes of the working directory and of the
// data folder whether this run reads them or not, the time zone's file of
// TZ), and a picture (or --output's export) that is no regular file (a
// folder, a FIFO, a device, standard output through /dev or /proc) is
// refused before anything is computed or written: status 2, one line.
TEST_F(ProcessTest, PicturesKeepOffEveryFileTheRunMayReadAndNeedARegularFile) {
  const std::string codes = readFile(kData + "/../observer/data/ObsCodes-head.html");
  const std::string zone = readFile("/usr/share/zoneinfo/UTC");
  ASSERT_EQ(zone.rfind("TZif", 0), 0u);
  const fs::path data = dir / "data" / "cometpos";
  fs::create_directories(data);
  fs::create_directory(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  for (const fs::path& read : {dir / "ObsCodes.html", data / "ObsCodes.html", data / "tycho2.stars"}) {
    std::ofstream(read, std::ios::binary) << codes;
  }
  std::ofstream(dir / "myzone", std::ios::binary) << zone;
  const std::string elements = "--elements '" + kData + "/CometEls_sample.txt' ";
  const std::string table = elements + "--comet 12P --from 2024-04-01 --to 2024-04-03 ";
  const std::string list = elements + "--night 2024-10-14 --site 35,-106 ";
  const std::string inData = "XDG_DATA_HOME='" + (dir / "data").string() + "'";
  const std::string codesFile = "is the list of observatory codes: nothing written\n";
  struct Case {
    std::string arguments, environment, err;
  };
  const Case cases[] = {
      {table + "--site 35,-106 --plot ObsCodes.html", "", "cometpos: --plot 'ObsCodes.html' " + codesFile},
      {table + "--chart ObsCodes.html", "", "cometpos: --chart 'ObsCodes.html' " + codesFile},
      {list + "--plot ObsCodes.html", "", "cometpos: --plot 'ObsCodes.html' " + codesFile},
      {list + "--for 3 --plot ./ObsCodes.html", "", "cometpos: --plot './ObsCodes.html' " + codesFile},
      {table + "--chart data/cometpos/ObsCodes.html", inData, "cometpos: --chart 'data/cometpos/ObsCodes.html' " + codesFile},
      {table + "--plot data/cometpos/tycho2.stars", inData,
       "cometpos: --plot 'data/cometpos/tycho2.stars' is the charts' stars of Tycho-2: nothing written\n"},
      {table + "--site 35,-106 --local-time --chart myzone", "TZ=\"$PWD/myzone\"",
       "cometpos: --chart 'myzone' is the time zone's file: nothing written\n"},
      {list + "--local-time --plot ./myzone", "TZDIR=\"$PWD\" TZ=:myzone",
       "cometpos: --plot './myzone' is the time zone's file: nothing written\n"},
      {table + "--chart folder", "", "cometpos: --chart 'folder' is a folder: nothing written\n"},
      {list + "--plot fifo", "timeout 20", "cometpos: --plot 'fifo' is a FIFO: nothing written\n"},
      {table + "--plot /dev/full", "", "cometpos: --plot '/dev/full' is a device: nothing written\n"},
      {table + "--chart /dev/null", "", "cometpos: --chart '/dev/null' is a device: nothing written\n"},
      {table + "--chart /dev/stdout", "", "cometpos: --chart '/dev/stdout' is a link: nothing written\n"},
      {list + "--for 2 --plot /proc/self/fd/1", "", "cometpos: --plot '/proc/self/fd/1' is a link: nothing written\n"},
      {table + "--chart x.svg --plot folder/", "", "cometpos: --plot 'folder/' is a folder: nothing written\n"},
      {elements + "--export mpc --output ObsCodes.html", "", "cometpos: --output 'ObsCodes.html' " + codesFile},
      {elements + "--export mpc --output folder", "", "cometpos: --output 'folder' is a folder: nothing written\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Result refused = run("", c.arguments, "> out.txt", c.environment);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, c.err);
    EXPECT_FALSE(fs::exists(dir / "x.svg"));
  }
  for (const fs::path& read : {dir / "ObsCodes.html", data / "ObsCodes.html", data / "tycho2.stars"}) {
    EXPECT_EQ(readFile(read), codes);
  }
  EXPECT_EQ(readFile(dir / "myzone"), zone);
  EXPECT_TRUE(fs::is_directory(dir / "folder") && fs::is_fifo(dir / "fifo"));
}

// The night's picture and the nights': the text unchanged on standard
// output, the picture written whole beside it; never over a file the run
// reads (the element file, the list of observatory codes), whatever the
// spelling: status 2, one line, nothing written.
TEST_F(ProcessTest, NightWithItsPicture) {
  const std::string elements = readFile(kData + "/CometEls_sample.txt");
  const std::string codes = readFile(kData + "/../observer/data/ObsCodes-head.html");
  std::ofstream(dir / "els.txt", std::ios::binary) << elements;
  std::ofstream(dir / "codes.html", std::ios::binary) << codes;
  for (const std::string night : {"--night 2024-10-14 ", "--night 2024-10-01 --for 31 "}) {
    SCOPED_TRACE(night);
    for (const std::string comet : {"--comet C/2023A3 ", ""}) {
      const std::string command = night + comet + "--elements els.txt --site 35.0844,-106.6504,1500 ";
      const Result plain = run("", command);
      ASSERT_EQ(plain.status, 0) << plain.err;
      std::ofstream(dir / "night.svg") << "old";
      const Result drawn = run("", command + "--plot night.svg");
      EXPECT_EQ(drawn.status, 0);
      EXPECT_EQ(drawn.err, plain.err);  // the picture adds nothing to say
      EXPECT_EQ(drawn.out, plain.out);
      const std::string svg = readFile(dir / "night.svg");
      EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
      EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
    }
  }
  struct Case {
    std::string arguments, err;
  };
  const Case cases[] = {
      {"--comet 12P --site 35,-106 --plot ./els.txt", "cometpos: --plot './els.txt' is the element file: nothing written\n"},
      {"--site 000 --obscodes codes.html --plot sub/../codes.html",
       "cometpos: --plot 'sub/../codes.html' is the list of observatory codes: nothing written\n"},
      {"--site 35,-106 --plot out.txt", "cometpos: --plot 'out.txt' is standard output: nothing written\n"},
  };
  fs::create_directory(dir / "sub");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Result refused = run("", "--night 2024-10-14 --to 2024-10-16 --elements els.txt " + c.arguments);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, c.err);
  }
  EXPECT_EQ(readFile(dir / "els.txt"), elements);
  EXPECT_EQ(readFile(dir / "codes.html"), codes);
}

// TZ is looked at only for what needs the local time ("today", "tomorrow",
// --local-time), and there a TZ that names no zone the system can load is
// refused (status 2, one line) instead of being opened (a FIFO never
// answers) or taken as UT under a wrong name.
TEST_F(ProcessTest, TimeZoneReadOnlyWhereUsedAndRefusedWhenNotLoadable) {
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  const std::string fifo = (dir / "fifo").string();
  const std::string elements = "--elements '" + kData + "/CometEls_sample.txt' --comet 12P ";
  const std::string night = elements + "--site 35,-106.6 --night ";
  // A run that opened the FIFO would wait for ever: `timeout` ends it, late
  // enough for a loaded machine's table and update.
  const auto zone = [](const std::string& tz) { return "TZDIR= TZ='" + tz + "' timeout 120"; };
  for (const std::string& arguments : {std::string("--version"), elements + "--from 2024-04-01 --to now",
                                      night + "2024-10-14"}) {
    SCOPED_TRACE(arguments);
    const Result untouched = run("", arguments, "> out.txt", zone(fifo));
    EXPECT_EQ(untouched.status, 0);
    // Nothing but, for a table up to today, its gap from the elements' epoch of 2024.
    EXPECT_TRUE(untouched.err.empty() || (untouched.err.rfind("cometpos: dates up to ", 0) == 0 &&
                                          std::count(untouched.err.begin(), untouched.err.end(), '\n') == 1))
        << untouched.err;
  }
  const std::string none = "names no time zone: neither a zone of '/usr/share/zoneinfo' nor a rule such as"
                           " CET-1CEST,M3.5.0,M10.5.0/3";
  struct Case {
    std::string tz, arguments, err;
  };
  const Case cases[] = {
      {fifo, night + "today",
       "cometpos: --night 'today': the local date needs the time zone, but TZ '" + fifo +
           "' is not a regular file (cometpos --help lists the options)\n"},
      {fifo, elements + "--from 2024-04-01 --to Tomorrow",
       "cometpos: --to 'Tomorrow': the local date needs the time zone, but TZ '" + fifo +
           "' is not a regular file (cometpos --help lists the options)\n"},
      {fifo, night + "2024-10-14 --local-time", "cometpos: --local-time: TZ '" + fifo + "' is not a regular file\n"},
      {"Europe/Viennajunk", night + "2024-10-14 --local-time", "cometpos: --local-time: TZ 'Europe/Viennajunk' " + none + "\n"},
      {"FOO", night + "2024-10-14 --local-time", "cometpos: --local-time: TZ 'FOO' " + none + "\n"},
      {"../../etc/passwd", night + "2024-10-14 --local-time",
       "cometpos: --local-time: TZ '../../etc/passwd' names no time zone: a zone's name has no '..'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tz + " " + c.arguments);
    const Result refused = run("", c.arguments, "> out.txt", zone(c.tz));
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, c.err);
  }
  // A site's table: its dates typed in the zone (a usage error), or written in it.
  const std::string table = elements + "--site 35,-106.6 --local-time --from ";
  for (const Case& c : {Case{fifo, table + "2024-10-14 --for 1h",
                             "cometpos: --from '2024-10-14': the local time needs the time zone, but TZ '" + fifo +
                                 "' is not a regular file (cometpos --help lists the options)\n"},
                        Case{"FOO", table + "now --for 1h", "cometpos: --local-time: TZ 'FOO' " + none + "\n"}}) {
    SCOPED_TRACE(c.tz + " " + c.arguments);
    const Result refused = run("", c.arguments, "> out.txt", zone(c.tz));
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, c.err);
  }
  // A rule needs no file.
  const Result rule = run("", night + "2024-10-14 --local-time", "> out.txt", zone("CET-1CEST,M3.5.0,M10.5.0/3"));
  EXPECT_EQ(rule.status, 0) << rule.err;
  EXPECT_NE(rule.out.find("2024-10-14 21:51 CEST  the comet culminates"), std::string::npos) << rule.out;
  // Planning for Sydney from Vienna: --tz, else COMETPOS_TZ, over TZ; the
  // header names the zone and its offset; --tz alone asks for local times.
  const std::string sydney = "--elements '" + kData + "/CometEls_sample.txt' --night 2024-10-14 --site -33.87,151.21";
  const std::string aedt = "; times local, Australia/Sydney (AEDT, UT+11:00 at the night's start)\n";
  for (const auto& [arguments, environment] :
       {std::pair{sydney + " --tz Australia/Sydney", zone("Europe/Vienna")},
        std::pair{sydney + " --local-time", "COMETPOS_TZ=Australia/Sydney " + zone("Europe/Vienna")},
        std::pair{sydney + " --local-time --tz Australia/Sydney", "COMETPOS_TZ=Asia/Tokyo " + zone("UTC")}}) {
    SCOPED_TRACE(arguments + " " + environment);
    const Result planned = run("", arguments, "> out.txt", environment);
    EXPECT_EQ(planned.status, 0) << planned.err;
    EXPECT_NE(planned.out.find(aedt), std::string::npos) << planned.out;
    EXPECT_NE(planned.out.find("\ndark from 2024-10-14 20:04 AEDT to 2024-10-15 05:18 AEDT\n"), std::string::npos)
        << planned.out;
  }
  const Result tableInSydney = run("", elements + "--site -33.87,151.21 --tz Australia/Sydney --from 2024-10-14T21:00 "
                                                  "--for 1h --columns alt",
                                   "> out.txt", zone("Europe/Vienna"));
  EXPECT_EQ(tableInSydney.status, 0) << tableInSydney.err;
  EXPECT_NE(tableInSydney.out.find("\ndates and times local, Australia/Sydney (AEDT, UT+11:00 at the first row); "),
            std::string::npos)
      << tableInSydney.out;
  EXPECT_NE(tableInSydney.out.find("\n2024-10-14 21:00 AEDT "), std::string::npos) << tableInSydney.out;
  // Without a zone named the header says whose it is.
  const Result system = run("", sydney + " --local-time", "> out.txt", "env -u TZ TZDIR= timeout 10");
  EXPECT_EQ(system.status, 0) << system.err;
  EXPECT_NE(system.out.find("; times local, the system's time zone ("), std::string::npos) << system.out;
  // A zone refused: status 2, nothing read or written, the forms a zone takes.
  for (const auto& [arguments, environment, err] :
       {std::tuple{sydney + " --tz Australia/Sidney", zone("UTC"), "cometpos: --tz 'Australia/Sidney' " + none + "\n"},
        std::tuple{sydney + " --local-time", "COMETPOS_TZ=Mars/Olympus " + zone("UTC"),
                   "cometpos: COMETPOS_TZ 'Mars/Olympus' " + none + "\n"},
        std::tuple{elements + "--site 1,2 --tz Nowhere --from 2024-10-14 --for 1h", zone("UTC"),
                   "cometpos: --from '2024-10-14': the local time needs the time zone, but --tz 'Nowhere' " + none +
                       " (cometpos --help lists the options)\n"},
        std::tuple{sydney + " --tz=", zone("UTC"),
                   std::string("cometpos: --tz needs a zone: an IANA name (Australia/Sydney) or a POSIX rule "
                               "(AEST-10AEDT,M10.1.0,M4.1.0/3) (cometpos --help lists the options)\n")}}) {
    SCOPED_TRACE(arguments + " " + environment);
    const Result refused = run("", arguments, "> out.txt", environment);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, err);
  }
  // The night summer time ends: dates typed and written in the zone, the
  // CSV's in UT and local with the offset.
  const std::string autumn = elements + "--site 48.21N,16.37E,200 --local-time --from 2024-10-27T01:30 --for 2h --step 30m"
                                        " --columns alt_deg";
  const Result csv = run("", autumn + " --csv", "> out.txt", zone("CET-1CEST,M3.5.0,M10.5.0/3"));
  EXPECT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.out.substr(0, csv.out.find("\r\n2024-10-27T00:30Z")),
            "date_ut,date_local,jd_tt,alt_deg\r\n"
            "2024-10-26T23:30Z,2024-10-27T01:30+02:00,2460610.47996,-87.78534\r\n"
            "2024-10-27T00:00Z,2024-10-27T02:00+02:00,2460610.50080,-82.81171")
      << csv.out;
  EXPECT_NE(csv.out.find("\r\n2024-10-27T01:00Z,2024-10-27T02:00+01:00,"), std::string::npos) << csv.out;
  // doc/sources.md's example, run as it is written there with TZ in place of --tz.
  const std::string readme = readFile(kData + "/../../doc/sources.md");
  const std::string example = "--comet 12P --elements tests/data/CometEls_sample.txt --site 48.21N,16.37E,200"
                              " --local-time --from 2024-04-21T20:00 --for 2h --step 30m"
                              " --columns alt_deg,az_deg,hour_angle_h,sun_alt_deg";
  const std::size_t at = readme.find("$ cometpos --comet 12P --elements tests/data/CometEls_sample.txt --site "
                                     "48.21N,16.37E,200 --tz CET-1CEST,M3.5.0,M10.5.0/3 --from 2024-04-21T20:00 --for 2h "
                                     "--step 30m --columns alt_deg,az_deg,hour_angle_h,sun_alt_deg\n");
  ASSERT_NE(at, std::string::npos);
  const std::size_t begin = readme.find('\n', at) + 1;
  fs::create_directories(dir / "tests/data");
  fs::copy_file(kData + "/CometEls_sample.txt", dir / "tests/data/CometEls_sample.txt");
  const Result vienna = run("", example, "> out.txt", zone("CET-1CEST,M3.5.0,M10.5.0/3"));
  EXPECT_EQ(vienna.status, 0) << vienna.err;
  EXPECT_EQ(vienna.out, readme.substr(begin, readme.find("```", begin) - begin));
  const Result text = run("", autumn, "> out.txt", zone("CET-1CEST,M3.5.0,M10.5.0/3"));
  EXPECT_EQ(text.status, 0) << text.err;
  for (const char* row : {"\nlocal date  time       alt (\u00B0)\n2024-10-27 01:30 CEST    -87.8\n",
                          "\n2024-10-27 02:00 CEST    -82.8\n", "\n2024-10-27 02:00 CET     -72.8\n"}) {
    EXPECT_NE(text.out.find(row), std::string::npos) << row << text.out;
  }
#ifdef COMETPOS_FAULT_SERVER
  // --update, the second time with dated (conditional) requests.
  testing::FaultServer server;
  const std::string update = servedUpdate(server);
  ASSERT_FALSE(update.empty());
  for (const char* round : {"updated", "already up to date"}) {
    const Result updated = run("", update, "> out.txt", "XDG_DATA_HOME='" + (dir / "data").string() + "' " + zone(fifo));
    EXPECT_EQ(updated.status, 0) << updated.err;
    EXPECT_NE(updated.out.find(round), std::string::npos) << updated.out;
  }
#endif
}

// Over the file size limit (ulimit -f) a write fails (EFBIG) and is
// reported as such, status 1, no temporary file left, instead of SIGXFSZ
// ending the process.
TEST_F(ProcessTest, FileSizeLimitIsAWriteFailure) {
  const Result picture = run("", "--comet 12P --elements '" + kData + "/CometEls_sample.txt' --from 2024-01-01"
                                 " --to 2024-06-01 --chart c.svg", "> /dev/null", "ulimit -f 8;");
  EXPECT_EQ(picture.status, 1);
  EXPECT_NE(picture.err.find("cometpos: cannot write ./.c.svg."), std::string::npos) << picture.err;
  EXPECT_NE(picture.err.find(".tmp: File too large\n"), std::string::npos) << picture.err;
  EXPECT_EQ(testing::namesIn(dir), (std::set<std::string>{"in.txt", "err.txt"}));
#ifdef COMETPOS_FAULT_SERVER
  testing::FaultServer server;
  const std::string arguments = servedUpdate(server);
  ASSERT_FALSE(arguments.empty());
  // 1024 bytes: the list of codes fits, the element file does not.
  const Result update = run("", arguments, "> out.txt", "ulimit -f 2; XDG_DATA_HOME='" + (dir / "data").string() + "'");
  EXPECT_EQ(update.status, 1);
  EXPECT_NE(update.err.find("/.CometEls.txt."), std::string::npos) << update.err;
  EXPECT_NE(update.err.find(".tmp: File too large\n"), std::string::npos) << update.err;
  EXPECT_EQ(testing::namesIn(dir / "data" / "cometpos"), std::set<std::string>{"ObsCodes.html"});
#endif
}

#ifdef COMETPOS_FAULT_SERVER
// SIGINT, SIGTERM or SIGHUP during --update's transfer (the server stalls
// after the first bytes) ends the process by that signal and leaves no
// temporary file. The program runs in a session of its own with the
// signals at their defaults, as in a terminal's foreground (a background job
// of a shell would ignore SIGINT).
TEST_F(ProcessTest, UpdateEndedBySignalLeavesNoTemporaryFile) {
  testing::FaultServer server;
  ASSERT_TRUE(server.start());
  const fs::path data = dir / "data" / "cometpos";
  const std::string slow = server.base() + "/slow", home = (dir / "data").string();
  const auto temporaryFiles = [&data] {
    std::size_t count = 0;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(data, ignored)) count += entry.path().extension() == ".tmp";
    return count;
  };
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::setsid();
      for (const int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      const int null = ::open("/dev/null", O_RDWR);
      for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::dup2(null, fd);
      ::setenv("XDG_DATA_HOME", home.c_str(), 1);
      ::execl(COMETPOS_BINARY, COMETPOS_BINARY, "--update", "--elements-url", slow.c_str(), "--obscodes-url",
              slow.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Signalled once the temporary file is there and the transfer stalls
    // (a loaded machine may take many seconds to get there).
    for (int waited = 0; waited < 12000 && temporaryFiles() == 0; ++waited) ::usleep(10000);
    EXPECT_EQ(temporaryFiles(), 1u);
    ::usleep(100000);
    ::kill(child, signal);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_TRUE(testing::namesIn(data).empty());
  }
}
#endif

// A hyperbola far from perihelion: the classic program writes OUT OF RANGE
// and says once on standard error that --hyperbolic solves it; with the
// option the date has a position.
// --fit of the sample of observations: the report, and a file without a
// record of the comet, which is one line and exit 1.
TEST_F(ProcessTest, FitOfObservations) {
  const std::string data = COMETPOS_TEST_DATA "/observations/";
  const Result fit = run("", "--comet Hale-Bopp --elements " + data + "hale-bopp-elements.txt --observations " + data +
                                 "hale-bopp-icq.txt --fit --csv");
  EXPECT_EQ(fit.status, 0) << fit.err;
  EXPECT_EQ(fit.out.rfind("segment,from_ut,to_ut,n_used,n_rejected,n_excluded,H,n,H_sigma,n_sigma,rms_mag\r\nall,", 0),
            0u);
  const Result none = run("", "--comet NEOWISE --elements " + data + "neowise-elements.txt --observations " + data +
                                  "hale-bopp-icq.txt --fit");
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "cometpos: " + data + "hale-bopp-icq.txt: no record of C/2020 F3 (NEOWISE)\n");
  EXPECT_EQ(none.out, "");
  const Result missing = run("", "--comet NEOWISE --elements " + data + "neowise-elements.txt --observations nowhere.txt --fit");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "cometpos: cannot read nowhere.txt: No such file or directory\n");
  // The fitted law as m1: a table's header names it; the night's list marks it.
  const std::string neowise = "--elements " + data + "neowise-elements.txt --observations " + data + "neowise-cobs.txt";
  const Result table = run("", "--comet NEOWISE " + neowise + " --magnitude fit --from 2020-07-15 --to 2020-07-15");
  EXPECT_EQ(table.status, 0) << table.err;
  EXPECT_NE(table.out.find("\nm1 from the law fitted to observations (--magnitude fit): H 7.20, n 4.50 from 152 "
                           "estimates of 38 observers, 2020-04-11 to 2020-07-10; not the file's\n"),
            std::string::npos)
      << table.out;
  const Result list = run("", neowise + " --magnitude fit --night 2020-07-15 --site 48.21N,16.37E,200 --csv");
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.out.substr(0, list.out.find("\r\n")),
            "name,m1,window_start_ut,window_end_ut,best_ut,alt_deg,az_deg,elongation_deg,constellation,moon_sep_deg,"
            "m1_source");
  EXPECT_NE(list.out.find("C/2020 F3 (NEOWISE),"), std::string::npos);
  EXPECT_NE(list.out.find(",fit\r\n"), std::string::npos);
  const Result text = run("", neowise + " --magnitude fit --night 2020-07-15 --site 48.21N,16.37E,200");
  EXPECT_NE(text.out.find("* m1 from the law fitted to observations (--magnitude fit): 1 comet with 10 or more"),
            std::string::npos)
      << text.out;
  const Result nights = run("", neowise + " --magnitude fit --night 2020-07-15 --for 3 --site 48.21N,16.37E,200 --csv");
  EXPECT_EQ(nights.status, 0) << nights.err;
  EXPECT_EQ(nights.out.substr(0, nights.out.find("\r\n")).substr(nights.out.find("constellation")),
            "constellation,m1_source");
  // A file of two comets' records, as a COBS export of many: the other's are
  // counted; the list fits only the comet with records in the 90 days.
  std::ofstream(dir / "both.txt") << testing::readFile(data + "hale-bopp-icq.txt") << "\r\n"
                                  << testing::readFile(data + "neowise-cobs.txt");
  std::ofstream(dir / "both-elements.txt") << testing::readFile(data + "hale-bopp-elements.txt")
                                           << testing::readFile(data + "neowise-elements.txt");
  const Result mixed = run("", "--comet NEOWISE --elements both-elements.txt --observations both.txt --fit");
  EXPECT_EQ(mixed.status, 0) << mixed.err;
  EXPECT_NE(mixed.out.find(": 203 of the comet, 2240 of other comets, 0 malformed lines\n"), std::string::npos)
      << mixed.out;
  const Result both = run("", "--elements both-elements.txt --observations both.txt --magnitude fit --night 2020-07-15 "
                              "--site 48.21N,16.37E,200 --brightest 30 --min-window 0 --min-alt -90 --csv");
  EXPECT_EQ(both.status, 0) << both.err;
  EXPECT_NE(both.out.find("\r\nC/2020 F3 (NEOWISE),"), std::string::npos) << both.out;
  EXPECT_NE(both.out.find(",fit\r\n"), std::string::npos) << both.out;
  EXPECT_NE(both.out.find(",file\r\n"), std::string::npos) << both.out;  // Hale-Bopp: the file's law
  // A picture over the observation file is refused before anything is written.
  std::ofstream(dir / "obs.txt") << testing::readFile(data + "neowise-cobs.txt");
  const Result over = run("", "--comet NEOWISE --elements " + data + "neowise-elements.txt --observations obs.txt --fit "
                              "--plot ./obs.txt");
  EXPECT_EQ(over.status, 2);
  EXPECT_EQ(over.err, "cometpos: --plot './obs.txt' is the observation file: nothing written\n");
}

TEST_F(ProcessTest, HyperbolaFarFromPerihelion) {
  const std::string typed = "2019\n12\n8.5548\n2.006548\n3.356633\n209.1251\n308.148\n44.0527\n"
                            "2020\n9\n1\nY\n2020\n10\n1\nN\n";
  const Result classic = run(typed);
  EXPECT_EQ(classic.status, 0);
  const std::size_t first = classic.out.find("OUT OF RANGE");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(classic.out.find("OUT OF RANGE", first + 1), std::string::npos);  // both dates
  EXPECT_EQ(classic.err, "cometpos: OUT OF RANGE for a hyperbolic orbit far from perihelion;"
                         " --hyperbolic solves such dates\n");
  const Result solved = run(typed, "--equinox 2000 --hyperbolic");
  EXPECT_EQ(solved.status, 0);
  EXPECT_EQ(solved.err, "");
  EXPECT_EQ(solved.out.find("OUT OF RANGE"), std::string::npos);
  EXPECT_NE(solved.out.find("RIGHT ASCENSION"), std::string::npos);
}

// --export: standard output, or --output replaced whole; never the element
// file; the file's own lines read back (the round trip); hostile files give
// one line and no export.
TEST_F(ProcessTest, TheExportAndItsOutput) {
  fs::copy_file(kData + "/CometEls_sample.txt", dir / "CometEls.txt");
  const Result out = run("", "--export mpc --at 2024-06-01");
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.err, "");
  EXPECT_EQ(std::count(out.out.begin(), out.out.end(), '\n'), 12);  // 2P once: its line of the latest epoch
  std::ofstream(dir / "old.txt") << "old\n";
  const Result written = run("", "--export mpc --at 2024-06-01 --output old.txt");
  EXPECT_EQ(written.status, 0);
  EXPECT_EQ(written.out, "");
  EXPECT_EQ(readFile((dir / "old.txt").string()), out.out);
  // The program reads its export: every comet of it found, and its table made.
  const Result table = run("", "--comet 2P --elements old.txt --from 2024-06-01 --to 2024-06-01 --two-body");
  EXPECT_EQ(table.status, 0);
  EXPECT_NE(table.out.find("epoch 20240601"), std::string::npos);
  const Result self = run("", "--export mpc --output ./CometEls.txt");
  EXPECT_EQ(self.status, 2);
  EXPECT_EQ(self.err, "cometpos: --output './CometEls.txt' is the element file: nothing written\n");
  EXPECT_EQ(readFile((dir / "CometEls.txt").string()), readFile(kData + "/CometEls_sample.txt"));
  std::ofstream(dir / "random.bin", std::ios::binary) << randomBytes(4096);
  const Result hostile = run("", "--export xephem --elements random.bin --output x.edb");
  EXPECT_EQ(hostile.status, 1);
  EXPECT_EQ(hostile.err.rfind("cometpos: random.bin: not an element file", 0), 0u) << hostile.err;
  EXPECT_FALSE(fs::exists(dir / "x.edb"));
  // Beside a table, at its first date: the same elements as the export's own.
  const Result beside = run("", "--comet 2P --from 2024-06-01 --to 2024-06-02 --export mpc --output beside.txt");
  EXPECT_EQ(beside.status, 0);
  EXPECT_NE(beside.out.find("2024-06-02 00:00"), std::string::npos);
  const Result alone = run("", "--comet 2P --export mpc --at 2024-06-01");
  EXPECT_EQ(readFile((dir / "beside.txt").string()), alone.out);
  EXPECT_EQ(run("", "--comet 2P --from 2024-06-01 --to 2024-06-02 --export mpc --output CometEls.txt").status, 2);
  // An epoch in the year 3000 but past the planets' last day says which dates they cover.
  const Result late = run("", "--export mpc --at 3000-12-31");
  EXPECT_EQ(late.status, 2);
  EXPECT_EQ(late.err, "cometpos: --export: the epoch 3000-12-31 lies outside the planets' positions, 1000 January 1 "
                      "to 3000 January 1 (--two-body exports the file's elements)\n");
  const Result missing = run("", "--export csv --comet 999P");
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out, "");
}

}  // namespace
}  // namespace cometpos

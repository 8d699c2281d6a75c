// The program as a process: typed script on standard input, run in a fresh
// folder, standard output, standard error, printer.txt and the exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/dialogue.h"
#include "tests/transcript_checks.h"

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
  // output redirection when given (for closed or broken outputs).
  Result run(const std::string& typed, const std::string& arguments = "",
             const std::string& redirect = "> out.txt") {
    std::ofstream(dir / "in.txt", std::ios::binary) << typed;
    const std::string command = "cd '" + dir.string() + "' && '" COMETPOS_BINARY "' " + arguments +
                                " < in.txt " + redirect + " 2> err.txt";
    const int raw = std::system(command.c_str());
    return {readFile((dir / "out.txt").string()), readFile((dir / "err.txt").string()),
            WIFEXITED(raw) ? WEXITSTATUS(raw) : -1};
  }

  std::string printer() { return readFile((dir / "printer.txt").string()); }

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

TEST_F(ProcessTest, Arguments) {
  const Result help = run("", "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: cometpos"), std::string::npos);
  EXPECT_LT(std::count(help.out.begin(), help.out.end(), '\n'), 25);
  const Result version = run("", "--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("cometpos ", 0), 0u);
  const Result bad = run("", "--frobnicate");
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err, "usage: cometpos [--help | --version]\n");
  EXPECT_FALSE(fs::exists(dir / "printer.txt"));
}

}  // namespace
}  // namespace cometpos

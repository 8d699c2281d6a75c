// The program as a process: typed script on standard input, run in a fresh
// folder, standard output, standard error, printer.txt and the exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/dialogue.h"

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

// --update in memory (updateDataFiles) against the local fault server: the
// files in place and their lines, a second run that finds them up to date,
// and every failure keeping the old file with no temporary file left.
#include "app/commands.h"
#include "tests/download/fault_server.h"
#include "tests/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <variant>
#include <vector>

#include <sys/stat.h>

namespace cometpos {
namespace {

namespace fs = std::filesystem;
using testing::namesIn;
using testing::readFile;

// Runs the update of both data files inside the test process and compares its exit status, its
// output and error text and the files in the data folder. The fixture serves copies of two sample
// files from a temporary folder; sources_ says where each file comes from and where it goes, and a
// test provokes a fault by changing one of its URLs before calling update(). Most expectations are
// exact texts, so the wording of the command's messages is fixed here.
const std::string kElements = testing::readFile(COMETPOS_TEST_DATA "/CometEls_sample.txt");
const std::string kCodes = testing::readFile(COMETPOS_OBSERVER_TEST_DATA "/ObsCodes-head.html");
const std::string kOld = "OLD CONTENT\n";

struct Outcome {
  int status;
  std::string out, err;
};

class UpdateTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "cometpos-update-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    // The folder is made and both samples are written before the server starts, so it has complete
    // files to serve from its first request.
    fs::create_directory(root_ / "served");
    std::ofstream(root_ / "served" / "CometEls.txt", std::ios::binary) << kElements;
    std::ofstream(root_ / "served" / "ObsCodes.html", std::ios::binary) << kCodes;
    ASSERT_TRUE(server_.start((root_ / "served").string())) << "the test server did not start";
    sources_.elementsUrl = server_.base() + "/files/CometEls.txt";
    sources_.observatoryCodesUrl = server_.base() + "/files/ObsCodes.html";
    // Neither "data" nor "cometpos" exists yet: the first run has to make both levels itself.
    sources_.folder = (root_ / "data" / "cometpos").string();
    elements_ = root_ / "data" / "cometpos" / "CometEls.txt";
    codes_ = root_ / "data" / "cometpos" / "ObsCodes.html";
  }
  void TearDown() override {
    std::error_code ignored;
    // Reaches "data" alone, not the folder inside it, so a test that locks sources_.folder has to
    // unlock it itself. A "data" that was never made is no error here.
    fs::permissions(root_ / "data", fs::perms::owner_all, ignored);
    fs::remove_all(root_, ignored);
  }

  // Runs with a fresh command that carries only the time limit; the URLs and the folder come from
  // sources_ as the test has left it. Both streams are collected so that they can be compared
  // whole.
  Outcome update(long timeoutSeconds = 120) {
    UpdateCommand command;
    command.transferTimeoutSeconds = timeoutSeconds;
    std::ostringstream out, err;
    const int status = updateDataFiles(command, sources_, out, err, nullptr);
    return {status, out.str(), err.str()};
  }

  // Old files in the data folder, dated a year before the served ones.
  void writeOld() {
    // Does nothing when the folders exist, so a loop can call writeOld() before each run.
    fs::create_directories(sources_.folder);
    for (const fs::path& file : {elements_, codes_}) {
      std::ofstream(file, std::ios::binary) << kOld;
      // Counted back from the served file, not from the clock, so the old files are older than
      // what the server offers whenever the samples were written.
      fs::last_write_time(file, fs::last_write_time(root_ / "served" / "CometEls.txt") -
                                    std::chrono::hours(24 * 365));
    }
  }

  testing::FaultServer server_;
  fs::path root_, elements_, codes_;
  UpdateSources sources_;
};

TEST_F(UpdateTest, FirstRunFetchesBothFilesAndTheNextFindsThemUpToDate) {
  const Outcome first = update();
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.err, "");
  // The 13 comets and 11 codes are counts of the sample files, so another sample needs other
  // numbers here. The element file's line comes first.
  EXPECT_EQ(first.out, elements_.string() + ": updated, " + std::to_string(kElements.size()) +
                           " bytes, 13 comets\n" + codes_.string() + ": updated, " +
                           std::to_string(kCodes.size()) + " bytes, 11 codes\n");
  EXPECT_EQ(testing::readFile(elements_), kElements);
  EXPECT_EQ(testing::readFile(codes_), kCodes);
  EXPECT_EQ(namesIn(sources_.folder), (std::set<std::string>{"CometEls.txt", "ObsCodes.html"}));

  // Nothing is changed in between, so this run depends on what the first left in the folder.
  const Outcome second = update();
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.out, elements_.string() + ": already up to date\n" + codes_.string() +
                            ": already up to date\n");
  EXPECT_EQ(testing::readFile(elements_), kElements);
}

// The whole command from its command line: --elements-url and
// --obscodes-url name the mirror, the data folder is the environment's.
TEST_F(UpdateTest, MirrorsFromTheCommandLine) {
  // One URL is given as a word of its own and the other behind "=", so both spellings of an option
  // are parsed.
  std::vector<std::string> words = {"cometpos", "--update", "--elements-url", sources_.elementsUrl,
                                    "--obscodes-url=" + sources_.observatoryCodesUrl, "--timeout", "30"};
  std::vector<char*> argv;
  // The pointers lead into the strings of words, which must not be changed or resized from here
  // on.
  for (std::string& w : words) argv.push_back(w.data());
  // As in main, a null pointer ends the list and is not counted: 7 words, 8 entries.
  argv.push_back(nullptr);
  const Command command = parseArguments(static_cast<int>(words.size()), argv.data(), ClockReading{});
  // Points into command, and is null when the arguments were parsed as another kind of command.
  const auto* update = std::get_if<UpdateCommand>(&command);
  ASSERT_TRUE(update);
  EXPECT_EQ(update->elementsUrl, sources_.elementsUrl);
  EXPECT_EQ(update->transferTimeoutSeconds, 30);
  const char* saved = std::getenv("XDG_DATA_HOME");
  // Copied, because the pointer from getenv need not stay valid once setenv changes the variable.
  const std::string savedValue = saved ? saved : "";
  ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
  std::ostringstream err;
  ::testing::internal::CaptureStdout();
  // This entry point takes only the error stream; its result lines go to standard output, which is
  // captured around the call.
  const int status = runUpdateCommand(*update, err);
  const std::string out = ::testing::internal::GetCapturedStdout();
  // A variable that was unset is unset again, not left empty. No ASSERT stands between the change
  // and this point, so a failed check cannot skip the restoring.
  if (saved) {
    ::setenv("XDG_DATA_HOME", savedValue.c_str(), 1);
  } else {
    ::unsetenv("XDG_DATA_HOME");
  }
  EXPECT_EQ(status, 0) << err.str();
  EXPECT_EQ(out.rfind(elements_.string() + ": updated, ", 0), 0u) << out;
  EXPECT_EQ(testing::readFile(elements_), kElements);
  EXPECT_EQ(testing::readFile(codes_), kCodes);
}

// Each fault served in place of the element file: status 1, one line naming
// the file and what failed, the old file byte for byte, no temporary file;
// the list of codes is updated all the same.
TEST_F(UpdateTest, AFailedFileKeepsItsOldContentAndTheOtherIsStillUpdated) {
  // One byte over the 50 MiB limit, announced by its Content-Length.
  std::ofstream(root_ / "served" / "big.txt", std::ios::binary)
      << std::string((50u << 20) + 1, ' ');
  // reason is the start of what follows the URL in the message, so a row may stop before details
  // such as the text of a refused line.
  struct Case {
    std::string url;
    const char* reason;
    long timeoutSeconds = 120;
  };
  const Case cases[] = {
      {"/status/404", "HTTP status 404"},
      {"/status/500", "HTTP status 500"},
      {"/html", "not an element file: 1 of 1 lines are not a comet's elements (line 1: "},
      {"/files/ObsCodes.html", "not an element file: "},
      {"/short", "transfer cut short after 100 of 1000 bytes"},
      {"/slow", "timed out after 2 s", 2},
      {"/files/big.txt", "larger than 50 MiB"},
      {"/to-file", "only http and https are allowed"},
      {"http://127.0.0.1:1/CometEls.txt", "Couldn't connect to server"},
  };
  for (const Case& c : cases) {
    // A path goes behind the server's base; the row with port 1 is a whole URL and stays as it is,
    // to reach an address other than the test server's.
    const std::string url = c.url[0] == '/' ? server_.base() + c.url : c.url;
    SCOPED_TRACE(url);
    // Needed on each pass: the run before has updated the codes, which would otherwise be reported
    // as already up to date and fail the comparison of run.out.
    writeOld();
    sources_.elementsUrl = url;
    const Outcome run = update(c.timeoutSeconds);
    EXPECT_EQ(run.status, 1);
    const std::string begins = "cometpos: cannot update " + elements_.string() +
                               ": cannot download " + url + ": ";
    EXPECT_EQ(run.err.rfind(begins + c.reason, 0), 0u) << run.err;
    // The ending is 24 characters long with its space and newline; a change of its wording changes
    // this number too.
    EXPECT_EQ(run.err.substr(run.err.size() - 24), " (the old file is kept)\n") << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    // Equality, not a search: the failed element file must leave no line of its own in the output.
    EXPECT_EQ(run.out, codes_.string() + ": updated, " + std::to_string(kCodes.size()) +
                           " bytes, 11 codes\n");
    EXPECT_EQ(testing::readFile(elements_), kOld);
    EXPECT_EQ(namesIn(sources_.folder), (std::set<std::string>{"CometEls.txt", "ObsCodes.html"}));
  }
}

TEST_F(UpdateTest, AnElementFileServedAsTheCodesIsRefused) {
  // The same bytes are accepted as elements and refused as codes in one run, so the refusal comes
  // from the check of the content, not from the transfer.
  sources_.observatoryCodesUrl = sources_.elementsUrl;
  const Outcome run = update();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.rfind("cometpos: cannot update " + codes_.string() + ": cannot download " +
                              sources_.elementsUrl +
                              ": not a list of observatory codes: no observatory lines in the text (line 1: ",
                          0),
            0u)
      << run.err;
  EXPECT_EQ(run.out.rfind(elements_.string() + ": updated, ", 0), 0u) << run.out;
  // There was no old list of codes, so the refused one must leave no file at all under that name.
  EXPECT_EQ(namesIn(sources_.folder), std::set<std::string>{"CometEls.txt"});
}

// A mirror's user name and password stay out of the message.
TEST_F(UpdateTest, AMirrorsCredentialsAreNotShown) {
  const std::string host = server_.base().substr(std::string("http://").size());
  sources_.observatoryCodesUrl = "http://user:secret@" + host + "/status/500";
  const Outcome run = update();
  EXPECT_EQ(run.status, 1);
  // The message ends after the status, without the note that the old file is kept, because this
  // test has no old file.
  EXPECT_EQ(run.err, "cometpos: cannot update " + codes_.string() + ": cannot download http://***@" + host +
                         "/status/500: HTTP status 500\n");
}

TEST_F(UpdateTest, AFolderThatCannotBeMadeFailsBeforeAnyTransfer) {
  // A plain file where the folder "data" should be makes creating "data/cometpos" fail, whoever
  // runs the test, root included.
  std::ofstream(root_ / "data", std::ios::binary) << kOld;
  const Outcome run = update();
  EXPECT_EQ(run.status, 1);
  // One message for the whole run, naming neither data file, since neither was tried.
  EXPECT_EQ(run.err, "cometpos: cannot update: cannot create the folder " +
                         (root_ / "data").string() + "/cometpos: Not a directory\n");
  EXPECT_EQ(run.out, "");
}

TEST_F(UpdateTest, AReadOnlyFolderFailsForEachFileAndKeepsBoth) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  writeOld();
  fs::permissions(sources_.folder, fs::perms::owner_read | fs::perms::owner_exec);
  const Outcome run = update();
  // Restored before the checks, as TearDown could not delete the files in a folder that is still
  // read-only.
  fs::permissions(sources_.folder, fs::perms::owner_all);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot create a file beside " + elements_.string() +
                         ": Permission denied (the old file is kept)\n"),
            std::string::npos)
      << run.err;
  // Two lines, one for each file: the failure of the first does not end the run.
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
  EXPECT_EQ(testing::readFile(elements_), kOld);
  EXPECT_EQ(testing::readFile(codes_), kOld);
}

// What a run killed in its transfer left in the data folder goes; a name
// of another pattern, and the same names outside the data folder, stay.
TEST_F(UpdateTest, StaleTemporaryFilesOfTheDataFolderAreRemoved) {
  writeOld();
  // The names to be removed are a dot, the data file's name, eight lower-case letters or digits,
  // and ".tmp".
  const std::set<std::string> stale = {".CometEls.txt.k3x9q0ab.tmp", ".ObsCodes.html.00000000.tmp"};
  // Each misses that pattern in one way: upper-case letters, something after ".tmp", or a name
  // that is not one of the two data files.
  const std::set<std::string> others = {".CometEls.txt.K3X9Q0AB.tmp", ".CometEls.txt.k3x9q0ab.tmp.keep",
                                        ".notes.txt.k3x9q0ab.tmp"};
  for (const std::set<std::string>* names : {&stale, &others}) {
    for (const std::string& name : *names) {
      std::ofstream(fs::path(sources_.folder) / name) << "half";
      // The same five names go one level up as well, to show that the removal does not reach
      // outside the data folder.
      std::ofstream(root_ / "data" / name) << "half";
    }
  }
  const Outcome run = update();
  EXPECT_EQ(run.status, 0) << run.err;
  std::set<std::string> expected = others;
  // Five names are left: the three others and the two data files.
  expected.insert({"CometEls.txt", "ObsCodes.html"});
  EXPECT_EQ(namesIn(sources_.folder), expected);
  expected = stale;
  expected.insert(others.begin(), others.end());
  // The parent still has all five names, and the data folder itself is the sixth entry.
  expected.insert("cometpos");
  EXPECT_EQ(namesIn(root_ / "data"), expected);
}

}  // namespace
}  // namespace cometpos

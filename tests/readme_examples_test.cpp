// The examples of README.md, of doc/*.md and of the manual page are the
// program's own output (testing::exampleDocuments): each session of their
// blocks (tests/readme_examples.h) run as processes in a fresh working
// folder that holds only the tests' files (tests/), with an empty data
// folder, the tests' element file and list of codes served on 127.0.0.1 in
// place of the Minor Planet Center's for --update, and 2024-10-14 in place
// of today. The data folder is shown as /home/ann/.local/share/cometpos.
//
// With COMETPOS_README_WRITE=1 in the environment the test writes the
// documents with the outputs it got instead of comparing them
// (doc/readme_examples.sh).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/download/fault_server.h"
#include "tests/readme_examples.h"
#include "tests/test_files.h"

namespace cometpos {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = COMETPOS_SOURCE_DIR;
constexpr const char* kToday = "2024-10-14";
constexpr const char* kShownDataHome = "/home/ann/.local/share";

// Every occurrence of `from` in `text` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The words of a README command after "cometpos", between blanks.
std::string argumentsOf(const std::string& command) {
  std::string arguments(1, ' ');
  arguments.append(command, std::string_view("cometpos").size());
  return arguments += ' ';
}

// The output as README shows it: "> " and each answer typed after its
// prompt, the data folder under the home of the examples, lines ending in
// LF (a CSV's records end in CR LF). A prompt that is not in the output
// leaves the rest as it is.
std::string shownOutput(const std::string& out, const std::vector<testing::ReadmeAnswer>& typed,
                        const fs::path& dataHome) {
  std::string shown;
  std::size_t next = 0;
  for (const testing::ReadmeAnswer& answer : typed) {
    const std::size_t at = out.find(answer.prompt, next);
    if (at == std::string::npos) break;
    shown += out.substr(next, at + answer.prompt.size() - next) + "> " + answer.typed + "\n";
    next = at + answer.prompt.size();
  }
  shown += out.substr(next);
  return replaced(replaced(shown, "\r\n", "\n"), dataHome.string(), kShownDataHome);
}

class ReadmeSessionRun {
 public:
  // With `workingFiles` the working folder holds the tests' element file
  // and list of codes as CometEls.txt and ObsCodes.html too (the manual
  // page's examples read them there).
  explicit ReadmeSessionRun(bool workingFiles = false) {
    std::string pattern = (fs::temp_directory_path() / "cometpos-readme-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    dir_ = pattern;
    fs::create_directory(dir_ / "work");
    fs::create_directory_symlink(kSource / "tests", dir_ / "work" / "tests");
    if (workingFiles) {
      fs::copy_file(kSource / "tests/data/CometEls_sample.txt", dir_ / "work/CometEls.txt");
      fs::copy_file(kSource / "tests/observer/data/ObsCodes-head.html", dir_ / "work/ObsCodes.html");
    }
  }
  ~ReadmeSessionRun() {
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
  }

  // Runs a command of README with its typed answers: the output as README
  // shows it, or a message beginning with "failed:".
  std::string run(const testing::ReadmeCommand& command) {
    if (dir_.empty()) return "failed: no temporary folder";
    // "today" the fixed date, --update from the local server; a command
    // that sends its output to /dev/null shows none.
    std::string arguments = replaced(argumentsOf(command.command), " today ", std::string(" ") + kToday + " ");
    constexpr std::string_view kDiscarded = " > /dev/null ";
    const bool discarded = arguments.size() > kDiscarded.size() &&
                           arguments.compare(arguments.size() - kDiscarded.size(), kDiscarded.size(), kDiscarded) == 0;
    if (discarded) arguments.resize(arguments.size() - kDiscarded.size() + 1);
    if (arguments.find(" --update ") != std::string::npos) {
      if (server_.base().empty()) {
        fs::create_directory(dir_ / "served");
        fs::copy_file(kSource / "tests/data/CometEls_sample.txt", dir_ / "served/CometEls.txt");
        fs::copy_file(kSource / "tests/observer/data/ObsCodes-head.html", dir_ / "served/ObsCodes.html");
        if (!server_.start((dir_ / "served").string())) return "failed: the local server did not start";
      }
      arguments += "--elements-url " + server_.base() + "/files/CometEls.txt --obscodes-url " + server_.base() +
                   "/files/ObsCodes.html";
    }
    {
      std::ofstream typed(dir_ / "typed.txt", std::ios::binary | std::ios::trunc);
      for (const testing::ReadmeAnswer& answer : command.typed) typed << answer.typed << '\n';
    }
    const fs::path dataHome = dir_ / "share";
    const std::string shell = "cd '" + (dir_ / "work").string() + "' && env -u COMETPOS_SITE XDG_DATA_HOME='" +
                              dataHome.string() + "' HOME='" + (dir_ / "home").string() +
                              "' TZ=UTC LC_ALL=C '" COMETPOS_BINARY "'" + arguments +
                              " < ../typed.txt > ../out.txt 2> ../err.txt";
    const int raw = std::system(shell.c_str());
    const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    if (status != 0) {
      return "failed: exit status " + std::to_string(status) + ": " + testing::readFile(dir_ / "err.txt");
    }
    if (discarded) return {};
    return shownOutput(testing::readFile(dir_ / "out.txt"), command.typed, dataHome);
  }

 private:
  fs::path dir_;
  testing::FaultServer server_;
};

// README is what a newcomer reads: at most 300 lines, its first block the
// two commands that build and test (.ci/run runs the second as README has it).
TEST(Readme, ANewcomersPage) {
  const std::string readme = testing::readFile(kSource / "README.md");
  EXPECT_LE(std::count(readme.begin(), readme.end(), '\n'), 300) << "the reference belongs in doc/ and the manual page";
  const std::size_t block = readme.find("```sh\n");
  ASSERT_NE(block, std::string::npos);
  EXPECT_EQ(readme.compare(block + 6, 16, "bash tools/insta"), 0);
  EXPECT_NE(readme.find("\nbash tools/install-packages test && cmake -S . -B build -DCOMETPOS_TESTS=ON && cmake --build "
                        "build -j && ctest --test-dir build --output-on-failure -j4\n"),
            std::string::npos);
  for (const auto& path : testing::exampleDocuments(kSource)) {
    EXPECT_TRUE(fs::exists(path)) << path;
    if (path.extension() == ".md" && path.filename() != "README.md") {
      EXPECT_NE(readme.find("(doc/" + path.filename().string() + ")"), std::string::npos) << "README points to " << path;
    }
  }
}

// The manual page's examples as the test reads them: a command's roff and
// its continued line, its output up to the next command, a .RE or the end
// of the block, and text written back as the page writes it.
TEST(Readme, ManualPageSessions) {
  const std::string page = ".PP\n$ cometpos \\-\\-help\n.nf\n.RS\n$ cometpos \\-\\-comet \"C/2019 Y4\\-A\" \\e\n"
                           "    \\-\\-from now > /dev/null\n$ cometpos \\-\\-version\ncometpos 1\\-2\n.RE\ntext\n.fi\n";
  const std::vector<testing::ReadmeSession> sessions = testing::manualSessions(page);
  ASSERT_EQ(sessions.size(), 1u);
  ASSERT_EQ(sessions[0].size(), 2u);
  EXPECT_EQ(sessions[0][0].command, "cometpos --comet \"C/2019 Y4-A\" --from now > /dev/null");
  EXPECT_EQ(sessions[0][0].outputBegin, sessions[0][0].outputEnd);
  EXPECT_EQ(sessions[0][1].command, "cometpos --version");
  EXPECT_EQ(page.substr(sessions[0][1].outputBegin, sessions[0][1].outputEnd - sessions[0][1].outputBegin),
            "cometpos 1\\-2\n");
  EXPECT_EQ(testing::manualText(".x -1\u00B0 'a' \"\u0394T\" \\ \u03C1\n.y\n"),
            "\\&.x \\-1\\(de \\(aqa\\(aq \\(dq\\(*DT\\(dq \\e \\(*r\n\\&.y\n");
}

TEST(Readme, ExamplesAreTheProgramsOutput) {
  const char* write = std::getenv("COMETPOS_README_WRITE");
  const bool writing = write != nullptr && std::string(write) == "1";
  std::size_t sessionCount = 0;
  for (const fs::path& path : testing::exampleDocuments(kSource)) {
    SCOPED_TRACE(path.string());
    const std::string readme = testing::readFile(path);
    const bool manual = path.extension() == ".1";
    const std::vector<testing::ReadmeSession> sessions =
        manual ? testing::manualSessions(readme) : testing::readmeSessions(readme);
    sessionCount += sessions.size();
    std::string written;     // the document as the outputs make it
    std::size_t copied = 0;  // its bytes before this in `written`
    for (const testing::ReadmeSession& session : sessions) {
      ReadmeSessionRun folder(manual);
      for (const testing::ReadmeCommand& command : session) {
        SCOPED_TRACE(command.command);
        const std::string run = folder.run(command);
        ASSERT_NE(run.rfind("failed:", 0), 0u) << run;
        const std::string output = manual ? testing::manualText(run) : run;
        const std::string shown = readme.substr(command.outputBegin, command.outputEnd - command.outputBegin);
        if (!writing) {
          EXPECT_EQ(shown, output) << path.string() << "'s example is not the program's output: doc/readme_examples.sh "
                                      "writes it";
          continue;
        }
        written += readme.substr(copied, command.outputBegin - copied) + output;
        copied = command.outputEnd;
      }
    }
    written += readme.substr(copied);
    if (writing && written != readme) {
      const fs::path temporary = path.string() + ".tmp";
      std::ofstream(temporary, std::ios::binary | std::ios::trunc) << written;
      fs::rename(temporary, path);
      std::cout << path.string() << ": examples written\n";
    }
  }
  EXPECT_GE(sessionCount, 8u);
}

}  // namespace
}  // namespace cometpos

#include "files/files.h"
#include "tests/test_files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cometpos {
namespace {

namespace fs = std::filesystem;
using testing::namesIn;
using testing::readFile;

mode_t modeOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(stat(path.c_str(), &status), 0);
  return status.st_mode & 0777;
}

class FilesTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "cometpos-files-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    target_ = folder_ / "data.txt";
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(folder_, fs::perms::owner_all, ignored);
    fs::remove_all(folder_, ignored);
  }
  void writeOld() { std::ofstream(target_, std::ios::binary) << "old\n"; }

  fs::path folder_;
  fs::path target_;
};

TEST_F(FilesTest, ReplaceWritesTheContentKeepingTheOldMode) {
  std::string error;
  ASSERT_TRUE(replaceFileAtomically(target_, "first\n", error)) << error;
  EXPECT_EQ(readFile(target_), "first\n");
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(modeOf(target_), 0644 & ~mask);

  ASSERT_EQ(chmod(target_.c_str(), 0600), 0);
  ASSERT_TRUE(replaceFileAtomically(target_, std::string(100000, 'x'), error)) << error;
  EXPECT_EQ(readFile(target_), std::string(100000, 'x'));
  EXPECT_EQ(modeOf(target_), 0600u);
  EXPECT_EQ(namesIn(folder_), std::set<std::string>{"data.txt"});
}

TEST_F(FilesTest, ReplaceThatFailsLeavesTheOldFileAndNoTemporaryFile) {
  std::string error;
  writeOld();

  // A write that fails halfway (the file size limit stands in for a full disk).
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 1000;
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool replaced = replaceFileAtomically(target_, std::string(5000, 'x'), error);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(replaced);
  EXPECT_EQ(error.rfind("cannot write " + folder_.string() + "/.data.txt.", 0), 0u) << error;
  EXPECT_NE(error.find(": File too large"), std::string::npos) << error;
  EXPECT_EQ(readFile(target_), "old\n");
  EXPECT_EQ(namesIn(folder_), std::set<std::string>{"data.txt"});

  // A rename that fails: the target became a folder that is not empty
  // after the temporary file was made.
  const fs::path busy = folder_ / "busy";
  TemporaryFile late;
  ASSERT_TRUE(late.create(busy.string(), error)) << error;
  fs::create_directories(busy / "inside");
  ASSERT_TRUE(late.append("new\n", error)) << error;
  EXPECT_FALSE(late.commit(error));
  EXPECT_EQ(error.rfind("cannot replace " + busy.string() + ": ", 0), 0u) << error;
  EXPECT_TRUE(fs::is_directory(busy / "inside"));
  EXPECT_EQ(namesIn(folder_), (std::set<std::string>{"busy", "data.txt"}));

  // A folder that does not exist.
  EXPECT_FALSE(replaceFileAtomically(folder_ / "none" / "x.txt", "new\n", error));
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

TEST_F(FilesTest, ReplaceIntoAReadOnlyFolderFailsAndLeavesTheOldFile) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  std::string error;
  writeOld();
  fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(replaceFileAtomically(target_, "new\n", error));
  fs::permissions(folder_, fs::perms::owner_all);
  EXPECT_EQ(error, "cannot create a file beside " + target_.string() + ": Permission denied");
  EXPECT_EQ(readFile(target_), "old\n");
  EXPECT_EQ(namesIn(folder_), std::set<std::string>{"data.txt"});
}

// Only a regular file is replaced: a FIFO, a symbolic link (and what it
// points to) and a folder stay as they are, with no temporary file left.
TEST_F(FilesTest, ReplaceRefusesWhatIsNotARegularFile) {
  writeOld();
  const fs::path fifo = folder_ / "fifo", link = folder_ / "link", sub = folder_ / "sub";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  fs::create_symlink(target_, link);
  fs::create_directory(sub);
  for (const fs::path& path : {fifo, link, sub}) {
    SCOPED_TRACE(path.filename().string());
    std::string error;
    EXPECT_FALSE(replaceFileAtomically(path.string(), "new\n", error));
    EXPECT_EQ(error, path.string() + " is not a regular file: it is left as it is");
  }
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
  EXPECT_EQ(readFile(target_), "old\n");
  EXPECT_EQ(namesIn(folder_), (std::set<std::string>{"data.txt", "fifo", "link", "sub"}));
}

TEST_F(FilesTest, TemporaryFileDisappearsUnlessCommittedAndCarriesItsTime) {
  std::string error;
  writeOld();
  {
    TemporaryFile file;
    ASSERT_TRUE(file.create(target_, error)) << error;
    ASSERT_TRUE(file.append("never seen\n", error)) << error;
    EXPECT_EQ(namesIn(folder_).size(), 2u);
  }
  EXPECT_EQ(namesIn(folder_), std::set<std::string>{"data.txt"});
  EXPECT_EQ(readFile(target_), "old\n");

  TemporaryFile file;
  ASSERT_TRUE(file.create(target_, error)) << error;
  ASSERT_TRUE(file.append("new\n", error)) << error;
  ASSERT_TRUE(file.setModificationTime(1000000000, error)) << error;
  ASSERT_TRUE(file.commit(error)) << error;
  EXPECT_EQ(readFile(target_), "new\n");
  EXPECT_EQ(modificationTimeUnixSeconds(target_), std::optional<std::int64_t>(1000000000));
  EXPECT_EQ(namesIn(folder_), std::set<std::string>{"data.txt"});
  EXPECT_EQ(modificationTimeUnixSeconds(folder_ / "none"), std::nullopt);
}

TEST_F(FilesTest, ReadTakesRegularFilesUpToTheLimitOnly) {
  std::string content;
  std::string error;
  std::ofstream(target_, std::ios::binary) << "12345";
  EXPECT_TRUE(readRegularFile(target_, 5, content, error)) << error;
  EXPECT_EQ(content, "12345");

  EXPECT_FALSE(readRegularFile(target_, 4, content, error));
  EXPECT_EQ(error, "too large (more than 4 bytes)");
  EXPECT_EQ(content, "");

  EXPECT_FALSE(readRegularFile(folder_, 100, content, error));
  EXPECT_EQ(error, "Is a directory");

  EXPECT_FALSE(readRegularFile(folder_ / "none", 100, content, error));
  EXPECT_EQ(error, "No such file or directory");

  // A FIFO nobody writes to: refused at once instead of waiting for a writer.
  const fs::path fifo = folder_ / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  alarm(10);  // a blocking open would end the test here
  EXPECT_FALSE(readRegularFile(fifo, 100, content, error));
  alarm(0);
  EXPECT_EQ(error, "not a regular file");
}

TEST_F(FilesTest, ReadTakesStandardInputWhateverItIs) {
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  ASSERT_EQ(write(pipeEnds[1], "piped\n", 6), 6);
  close(pipeEnds[1]);
  const int savedInput = dup(STDIN_FILENO);
  dup2(pipeEnds[0], STDIN_FILENO);
  close(pipeEnds[0]);
  std::string content;
  std::string error;
  const bool read = readRegularFile("/dev/stdin", 100, content, error);
  dup2(savedInput, STDIN_FILENO);
  close(savedInput);
  EXPECT_TRUE(read) << error;
  EXPECT_EQ(content, "piped\n");
}

TEST(DataFolder, TakesTheFirstAbsoluteSetting) {
  struct Case {
    const char* xdgDataHome;
    const char* home;
    std::optional<std::string> folder;
  };
  const Case cases[] = {
      {"/data", "/home/a", "/data/cometpos"},
      {"/data/", "/home/a", "/data/cometpos"},
      {"/", "/home/a", "/cometpos"},
      {nullptr, "/home/a", "/home/a/.local/share/cometpos"},
      {"", "/home/a/", "/home/a/.local/share/cometpos"},
      {"relative/data", "/home/a", "/home/a/.local/share/cometpos"},
      {nullptr, nullptr, std::nullopt},
      {"", "", std::nullopt},
      {"data", "home", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.xdgDataHome ? c.xdgDataHome : "(unset)") + " " +
                 (c.home ? c.home : "(unset)"));
    EXPECT_EQ(dataFolder(c.xdgDataHome, c.home), c.folder);
  }
}

TEST_F(FilesTest, MakeFoldersCreatesEveryMissingLevel) {
  std::string error;
  const fs::path deep = folder_ / "a" / "b" / "c";
  ASSERT_TRUE(makeFolders(deep, error)) << error;
  EXPECT_TRUE(fs::is_directory(deep));
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(modeOf(folder_ / "a"), 0755 & ~mask);
  EXPECT_TRUE(makeFolders(deep.string() + "/", error)) << error;

  writeOld();
  EXPECT_FALSE(makeFolders(target_, error));
  EXPECT_EQ(error, "cannot create the folder " + target_.string() + ": a file of that name exists");
  EXPECT_FALSE(makeFolders(target_ / "below", error));
  EXPECT_EQ(error, "cannot create the folder " + (target_ / "below").string() + ": Not a directory");
  EXPECT_FALSE(makeFolders("", error));
}

// The working directory first, then the data folder; only regular files
// (a folder of that name is passed over).
TEST_F(FilesTest, LocateDataFileLooksInTheWorkingDirectoryThenTheDataFolder) {
  const fs::path work = folder_ / "work";
  const fs::path data = folder_ / "data";
  fs::create_directories(work);
  fs::create_directories(data);
  const fs::path saved = fs::current_path();
  fs::current_path(work);
  const std::string inData = (data / "CometEls.txt").string();

  EXPECT_EQ(locateDataFile("CometEls.txt", data.string()), std::nullopt);
  std::ofstream(inData) << "x";
  EXPECT_EQ(locateDataFile("CometEls.txt", data.string()), inData);
  EXPECT_EQ(locateDataFile("CometEls.txt", data.string() + "/"), inData);
  EXPECT_EQ(locateDataFile("CometEls.txt", std::nullopt), std::nullopt);
  fs::create_directory(work / "CometEls.txt");
  EXPECT_EQ(locateDataFile("CometEls.txt", data.string()), inData);
  fs::remove(work / "CometEls.txt");
  std::ofstream(work / "CometEls.txt") << "y";
  EXPECT_EQ(locateDataFile("CometEls.txt", data.string()), "CometEls.txt");
  EXPECT_EQ(locateDataFile("CometEls.txt", std::nullopt), "CometEls.txt");
  fs::current_path(saved);
}

}  // namespace
}  // namespace cometpos

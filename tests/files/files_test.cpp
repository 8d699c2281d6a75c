#include "files/files.h"
#include "files/time_zone.h"
#include "tests/test_files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// Two spellings of one file are the same file, existing or still to be
// written; different files (a hard link is the same) are not.
TEST_F(FilesTest, SameFileWhateverTheSpelling) {
  writeOld();
  fs::create_directory(folder_ / "sub");
  fs::create_symlink(target_, folder_ / "link.txt");
  fs::create_hard_link(target_, folder_ / "hard.txt");
  std::ofstream(folder_ / "other.txt") << "other\n";
  const std::string f = folder_.string();
  struct Case {
    std::string a, b;
    bool same;
  };
  const Case cases[] = {
      {f + "/data.txt", f + "/data.txt", true},
      {f + "/data.txt", f + "/./data.txt", true},
      {f + "/data.txt", f + "/sub/../data.txt", true},
      {f + "/data.txt", f + "//data.txt", true},
      {f + "/data.txt", f + "/link.txt", true},
      {f + "/data.txt", f + "/hard.txt", true},
      {f + "/data.txt", f + "/other.txt", false},
      {f + "/new.svg", f + "/sub/../new.svg", true},  // neither exists yet
      {f + "/new.svg", f + "/./new.svg", true},
      {f + "/new.svg", f + "/sub/new.svg", false},
      {f + "/new.svg", f + "/new2.svg", false},
      {f + "/new.svg", f + "/data.txt", false},  // one exists, the other not
      {f + "/none/new.svg", f + "/none/new.svg", false},  // no such folder: nothing to compare
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " " + c.b);
    EXPECT_EQ(sameFile(c.a, c.b), c.same);
    EXPECT_EQ(sameFile(c.b, c.a), c.same);
  }
  // A relative name and the absolute one.
  const fs::path saved = fs::current_path();
  fs::current_path(folder_ / "sub");
  EXPECT_TRUE(sameFile("../data.txt", target_));
  EXPECT_TRUE(sameFile("new.svg", (folder_ / "sub" / "new.svg").string()));
  EXPECT_FALSE(sameFile("new.svg", (folder_ / "new.svg").string()));
  fs::current_path(saved);
}

// A process that gets SIGINT, SIGTERM or SIGHUP while a temporary file is
// open ends by that signal with the file removed and the target as it was;
// a signal the process ignored stays ignored.
TEST_F(FilesTest, TemporaryFileRemovedWhenASignalEndsTheProcess) {
  writeOld();
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, 0}) {
    SCOPED_TRACE(signal);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Whatever the test runner ignores, the child starts from the defaults;
      // the last round ignores SIGHUP before the handlers are set.
      for (const int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, SIG_DFL);
      if (signal == 0) std::signal(SIGHUP, SIG_IGN);
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      removeTemporaryFilesOnSignals();
      TemporaryFile file;
      std::string error;
      if (!file.create(target_.string(), error) || !file.append("half", error)) _exit(3);
      if (write(ready[1], "r", 1) != 1) _exit(4);
      for (;;) pause();
    }
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    EXPECT_EQ(namesIn(folder_).size(), 2u);  // the temporary file is there
    kill(child, signal == 0 ? SIGHUP : signal);
    if (signal == 0) {
      // Still running, its file in place, after the signal was delivered.
      usleep(200000);
      EXPECT_EQ(waitpid(child, nullptr, WNOHANG), 0);
      EXPECT_EQ(namesIn(folder_).size(), 2u);
      kill(child, SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), signal == 0 ? SIGKILL : signal);
    if (signal != 0) {
      EXPECT_EQ(namesIn(folder_), std::set<std::string>{"data.txt"});
    }
  }
  EXPECT_EQ(readFile(target_), "old\n");
}

// Only the files a TemporaryFile beside the target would be named, regular
// and held by no one, are removed: other names, folders, links (and what
// they point to), FIFOs, and a temporary file in use stay.
TEST_F(FilesTest, StaleTemporaryFilesAreRemovedAndNothingElse) {
  writeOld();
  const std::set<std::string> kept = {
      "data.txt", ".data.txt.ABCD1234.tmp", ".data.txt.abc1234.tmp", ".data.txt.abcd12345.tmp",
      ".data.txt.abcd1234.tmp~", "data.txt.abcd1234.tmp", ".other.txt.abcd1234.tmp", ".data.txt.dir00000.tmp",
      ".data.txt.link0000.tmp", ".data.txt.fifo0000.tmp", ".data.txt.held0000.tmp", "aim.txt"};
  for (const std::string& name : kept) {
    if (name != "data.txt") std::ofstream(folder_ / name) << "x";
  }
  fs::remove(folder_ / ".data.txt.dir00000.tmp");
  fs::create_directory(folder_ / ".data.txt.dir00000.tmp");
  fs::remove(folder_ / ".data.txt.link0000.tmp");
  fs::create_symlink(folder_ / "aim.txt", folder_ / ".data.txt.link0000.tmp");
  fs::remove(folder_ / ".data.txt.fifo0000.tmp");
  ASSERT_EQ(mkfifo((folder_ / ".data.txt.fifo0000.tmp").c_str(), 0600), 0);
  const int held = open((folder_ / ".data.txt.held0000.tmp").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  for (const char* name : {".data.txt.abcd1234.tmp", ".data.txt.0000zzzz.tmp"}) std::ofstream(folder_ / name) << "x";
  std::string error;
  TemporaryFile live;
  ASSERT_TRUE(live.create(target_.string(), error)) << error;
  ASSERT_TRUE(live.append("new\n", error)) << error;

  alarm(10);  // opening the FIFO must not wait
  EXPECT_EQ(removeStaleTemporaryFiles(target_.string()), 2u);
  alarm(0);
  std::set<std::string> expected = kept;
  expected.insert(fs::path(live.path()).filename());
  EXPECT_EQ(namesIn(folder_), expected);
  EXPECT_EQ(readFile(folder_ / "aim.txt"), "x");
  ASSERT_TRUE(live.commit(error)) << error;  // still whole and in place
  EXPECT_EQ(readFile(target_), "new\n");
  close(held);
  EXPECT_EQ(removeStaleTemporaryFiles(target_.string()), 1u);  // no longer held
  EXPECT_EQ(removeStaleTemporaryFiles((folder_ / "none" / "x.txt").string()), 0u);
}

// TZ values against a zone database made here: loadable zones and rules
// pass, anything the C library would take as UT under a wrong name, or
// would open without being a regular file, is refused with its reason.
TEST_F(FilesTest, TimeZonesThatCanBeLoaded) {
  const fs::path zones = folder_ / "zoneinfo";
  fs::create_directories(zones / "Europe");
  std::ofstream(zones / "Europe" / "Vienna", std::ios::binary) << "TZif2 and the rest of a zone";
  std::ofstream(zones / "Bad") << "root:x:0:0:root:/root:/bin/bash\n";
  std::ofstream(zones / "Short") << "TZ";
  ASSERT_EQ(mkfifo((zones / "fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/null", zones / "null");
  fs::create_symlink("Europe/Vienna", zones / "Alias");
  const std::string z = zones.string(), vienna = (zones / "Europe" / "Vienna").string();
  const std::string none = "names no time zone: neither a zone of '" + z + "' nor a rule such as";
  struct Case {
    std::string tz;
    std::optional<std::string> problem;  // how the reason after "TZ '...' " starts; nothing: loadable
  };
  const Case cases[] = {
      {"", std::nullopt},
      {":", std::nullopt},
      {"Europe/Vienna", std::nullopt},
      {":Europe/Vienna", std::nullopt},
      {"Alias", std::nullopt},
      {vienna, std::nullopt},
      {":" + vienna, std::nullopt},
      {"CET-1CEST,M3.5.0,M10.5.0/3", std::nullopt},
      {"CET-1CEST", std::nullopt},  // the dates from posixrules, which this database lacks
      {"<+0330>-3:30", std::nullopt},
      {"<-03>3<-02>,M3.5.0/-2,M10.5.0/-1", std::nullopt},
      {"EST5EDT4,J60/2:30:00,300/167", std::nullopt},
      {"JST-9", std::nullopt},
      {"UTC0", std::nullopt},
      {"UTC", std::nullopt},
      {"GMT", std::nullopt},
      {"Europe/Viennajunk", none},
      {"Europe", "names '"},
      {"FOO", none},
      {"Europe/Vienna0", none},
      {"AB-1", none},
      {"CET-25", none},
      {"CET-1:60", none},
      {"CET-1CEST,M13.1.0,M10.5.0", none},
      {"CET-1CEST,M3.6.0,M10.5.0", none},
      {"CET-1CEST,J366,J1", none},
      {"CET-1CEST,M3.5.0", none},
      {"CET-1CEST,M3.5.0,M10.5.0/168", none},
      {"CET-1CEST,M3.5.0,M10.5.0x", none},
      {"<AB>1", none},
      {":NoSuchZone", none},
      {":CET-1", none},  // ':' asks for a file
      {"/no/such/zone", none},
      {"../zoneinfo/Europe/Vienna", "names no time zone: a zone's name has no '..'"},
      {"Europe/../Europe/Vienna", "names no time zone: a zone's name has no '..'"},
      {"fifo", ("names '" + z + "/fifo', which is not a regular file")},
      {z + "/fifo", "is not a regular file"},
      {"null", "names '"},
      {"Bad", ("names '" + z + "/Bad', which is not a time-zone file")},
      {"Short", "names '"},
      {std::string(5000, 'A'), "is too long to name a time zone"},
  };
  alarm(10);  // nothing may open the FIFO
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tz.substr(0, 100));
    const std::optional<std::string> problem = timeZoneProblem(c.tz.c_str(), z.c_str());
    if (!c.problem) {
      EXPECT_EQ(problem, std::nullopt);
      continue;
    }
    ASSERT_TRUE(problem);
    const std::string start = "TZ '" + c.tz.substr(0, std::min<std::size_t>(c.tz.size(), 80));
    EXPECT_EQ(problem->rfind(start, 0), 0u) << *problem;
    EXPECT_NE(problem->find("' " + *c.problem), std::string::npos) << *problem;
    EXPECT_EQ(problem->find('\n'), std::string::npos);
  }
  EXPECT_EQ(timeZoneProblem(nullptr, z.c_str()), std::nullopt);  // the system's default zone
  EXPECT_TRUE(timeZoneProblem("Europe/Viennajunk", nullptr));   // the system's database
  EXPECT_EQ(timeZoneProblem("\033]0;x\007", z.c_str())->rfind("TZ '?]0;x?' names no time zone", 0), 0u);
  // A summer zone without dates takes them from posixrules: it too must be a
  // regular file when it is there.
  ASSERT_EQ(mkfifo((zones / "posixrules").c_str(), 0600), 0);
  EXPECT_EQ(timeZoneProblem("CET-1CEST", z.c_str()),
            "TZ 'CET-1CEST' takes its dates from '" + z + "/posixrules', which is not a regular file");
  EXPECT_EQ(timeZoneProblem("CET-1CEST,M3.5.0,M10.5.0/3", z.c_str()), std::nullopt);
  EXPECT_EQ(timeZoneProblem("JST-9", z.c_str()), std::nullopt);
  alarm(0);
}

}  // namespace
}  // namespace cometpos

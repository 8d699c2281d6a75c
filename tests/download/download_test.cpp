// fetchToFile against a local server (fault_server.py, started by the
// fixture on 127.0.0.1 and a free port) with one path per fault.
#include "download/download.h"
#include "tests/test_files.h"
#include "tests/download/fault_server.h"

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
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

// Each test fetches into its own temporary folder from its own server process, then judges the
// call by its status and error, by the bytes and time of the destination, and by the names left in
// the folder. The file's modification time is shared ground between the tests and the server: set
// to the server's time it makes a fetch answer NotModified, set a day earlier it makes one
// download. Tests that change process limits or folder permissions put them back before they check
// anything.
const std::string goodBody = "COMET 1P/Halley\nq 0.587104 e 0.967277\n";
const std::string oldBody = "OLD CONTENT\n";

// The server's Last-Modified of the good file, 2026-09-01 12:00:00 UTC.
std::int64_t goodTime() {
  // tm_year counts from 1900 and tm_mon from 0, so 8 is September. timegm reads the fields as UTC;
  // mktime would shift the result by the zone of the machine running the tests.
  std::tm date{};
  date.tm_year = 2026 - 1900;
  date.tm_mon = 8;
  date.tm_mday = 1;
  date.tm_hour = 12;
  return static_cast<std::int64_t>(timegm(&date));
}

// What the element-file check of the program will look like.
std::optional<std::string> startsWithComet(std::string_view content) {
  // nullopt accepts the content, a string is the reason for refusing it and ends up at the end of
  // the error. substr from 0 is valid on short or empty content, which is then refused.
  if (content.substr(0, 5) == "COMET") return std::nullopt;
  return "not an element file: no COMET line";
}

// Sets the access and the modification time to a whole second. A failing ASSERT leaves only this
// helper, not the test that called it.
void setTime(const fs::path& path, std::int64_t unixSeconds) {
  struct timespec times[2] {};
  times[0].tv_sec = static_cast<time_t>(unixSeconds);
  times[1].tv_sec = static_cast<time_t>(unixSeconds);
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Drops the nanoseconds, so times compare in whole seconds as HTTP dates do. ASSERT needs a void
// function, hence EXPECT; if stat fails, the zeroed status gives 0.
std::int64_t timeOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(stat(path.c_str(), &status), 0);
  return static_cast<std::int64_t>(status.st_mtim.tv_sec);
}

class DownloadTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "cometpos-download-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X in place, so it needs the string's own
    // writable buffer. folder_ is set only once this has succeeded, and its being empty tells
    // TearDown that there is nothing to remove.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    destination_ = folder_ / "elements.txt";
    ASSERT_TRUE(server_.start()) << "the test server did not start";
    base_ = server_.base();
  }

  void TearDown() override {
    if (!folder_.empty()) {
      std::error_code ignored;
      // Must come before remove_all: a folder still read-only after a test that ended early could
      // not be emptied. The error_code overloads keep a failed cleanup from throwing.
      fs::permissions(folder_, fs::perms::owner_all, ignored);
      fs::remove_all(folder_, ignored);
    }
  }

  // An old destination file, older than the server's file unless told.
  void writeOld(std::int64_t unixSeconds) {
    // The temporary stream is closed at the end of this statement, before the time is set; a later
    // flush would move the time to now.
    std::ofstream(destination_, std::ios::binary) << oldBody;
    setTime(destination_, unixSeconds);
  }

  FetchRequest request(const std::string& path) const {
    FetchRequest r;
    // "/good" gets the server's base in front, while anything holding "://" passes as a whole URL,
    // such as the file: case or one with credentials.
    r.url = path.find("://") == std::string::npos ? base_ + path : path;
    r.destination = destination_.string();
    return r;
  }

  testing::FaultServer server_;
  std::string base_;
  fs::path folder_;
  fs::path destination_;
};

// One row of the table below. The defaults let a row give only what its fault needs; 50 MiB is the
// same number as the rows' 50u << 20.
struct FetchCase {
  const char* name;
  const char* path;  // on the server, or a whole URL
  FetchResult::Status status;
  const char* message;  // a part of the error; "" for none
  std::size_t maxBytes = 50u * 1024u * 1024u;
  long timeoutSeconds = 120;
  bool unchanged = false;  // the old file has the server's time
};

TEST_F(DownloadTest, EachServerBehaviourGivesItsResultAndKeepsTheOldFileOnFailure) {
  // Five redirects succeed and six fail, which pins the limit from both sides. The rows with 1000
  // or 2 at the end lower the size or time limit, and the same number must return in the message.
  const FetchCase cases[] = {
      {"good file", "/good", FetchResult::Updated, ""},
      {"five redirects", "/redirect/5", FetchResult::Updated, ""},
      {"unchanged since", "/good", FetchResult::NotModified, "", 50u << 20, 120, true},
      {"404", "/status/404", FetchResult::Failed, ": HTTP status 404"},
      {"500", "/status/500", FetchResult::Failed, ": HTTP status 500"},
      {"HTML page with 200", "/html", FetchResult::Failed, ": not an element file: no COMET line"},
      {"cut short", "/short", FetchResult::Failed, ": transfer cut short after 100 of 1000 bytes"},
      {"slower than the limit", "/slow", FetchResult::Failed, ": timed out after 2 s", 50u << 20,
       2},
      {"announced too large", "/big", FetchResult::Failed, ": larger than 1000 bytes", 1000},
      {"chunked too large", "/big-chunked", FetchResult::Failed, ": larger than 1000 bytes", 1000},
      {"redirect to file:", "/to-file", FetchResult::Failed, ": only http and https are allowed"},
      {"six redirects", "/redirect/6", FetchResult::Failed, ": more than 5 redirects"},
      {"file: URL", "file:///etc/passwd", FetchResult::Failed,
       "cannot download file:///etc/passwd: only http and https are allowed"},
  };
  for (const FetchCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Written anew for each case, since an Updated case leaves the new content and the server's
    // time behind. One day (86400 s) older makes the server send the file; the equal time gives
    // NotModified.
    writeOld(c.unchanged ? goodTime() : goodTime() - 86400);
    FetchRequest r = request(c.path);
    r.maxBytes = c.maxBytes;
    r.transferTimeoutSeconds = c.timeoutSeconds;
    const FetchResult result = fetchToFile(r, startsWithComet, nullptr);

    EXPECT_EQ(result.status, c.status) << result.error;
    // An empty message is found at position 0 in whatever text there is, so rows with "" put no
    // demand on the error here.
    EXPECT_NE(result.error.find(c.message), std::string::npos) << result.error;
    if (c.status == FetchResult::Failed) {
      // rfind from position 0 matches only at the start, so this is a test for a prefix.
      EXPECT_EQ(result.error.rfind("cannot download " + r.url, 0), 0u) << result.error;
    }
    if (c.status == FetchResult::Updated) {
      EXPECT_EQ(readFile(destination_), goodBody);
      EXPECT_EQ(result.bytes, goodBody.size());
      EXPECT_EQ(timeOf(destination_), goodTime());
    } else {
      // NotModified and Failed share this branch: neither may touch the old bytes.
      EXPECT_EQ(readFile(destination_), oldBody);
    }
    // Comparing the whole set also catches a temporary file left beside the destination.
    EXPECT_EQ(namesIn(folder_), std::set<std::string>{"elements.txt"});
  }
}

TEST_F(DownloadTest, SecondFetchOfAnUnchangedFileIsNotModified) {
  FetchResult first = fetchToFile(request("/good"), startsWithComet, nullptr);
  // No old file exists here, so the first call has to download. The second is told apart only by
  // the time the first one put on the file, hence the ASSERT.
  ASSERT_EQ(first.status, FetchResult::Updated) << first.error;
  FetchResult second = fetchToFile(request("/good"), startsWithComet, nullptr);
  EXPECT_EQ(second.status, FetchResult::NotModified) << second.error;
  EXPECT_EQ(readFile(destination_), goodBody);
}

TEST_F(DownloadTest, WithoutLastModifiedTheNewFileHasTheTimeOfWriting) {
  // The old file has the time at which "/good" would be unchanged, yet the undated answer must
  // still replace it.
  writeOld(goodTime());
  // Taken before the fetch and compared inclusively, as a write within the same second gives an
  // equal time.
  const std::int64_t before = static_cast<std::int64_t>(std::time(nullptr));
  const FetchResult result = fetchToFile(request("/good-undated"), startsWithComet, nullptr);
  ASSERT_EQ(result.status, FetchResult::Updated) << result.error;
  EXPECT_EQ(readFile(destination_), goodBody);
  EXPECT_GE(timeOf(destination_), before);
  EXPECT_LE(timeOf(destination_), static_cast<std::int64_t>(std::time(nullptr)));
}

TEST_F(DownloadTest, MissingFolderOrFailedWriteFailsAndKeepsTheOldFile) {
  // A folder that does not exist.
  FetchRequest missing = request("/good");
  missing.destination = (folder_ / "no-such-folder" / "elements.txt").string();
  FetchResult result = fetchToFile(missing, startsWithComet, nullptr);
  EXPECT_EQ(result.status, FetchResult::Failed);
  EXPECT_NE(result.error.find("cannot create a file beside " + missing.destination +
                              ": No such file or directory"),
            std::string::npos)
      << result.error;

  // A write that fails halfway (the file size limit stands in for a full disk).
  writeOld(goodTime() - 86400);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // Only the soft limit is lowered, so it can be raised again without privileges. Ten bytes are
  // fewer than the 38 of the good body, so the file cannot be written whole.
  small.rlim_cur = 10;
  // Passing the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
  // write return the "File too large" error that is checked below.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  result = fetchToFile(request("/good"), startsWithComet, nullptr);
  // The limit holds for the whole process, so it is lifted before any check can write output of
  // its own.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(result.status, FetchResult::Failed);
  EXPECT_NE(result.error.find("cannot write "), std::string::npos) << result.error;
  EXPECT_NE(result.error.find("File too large"), std::string::npos) << result.error;
  EXPECT_EQ(readFile(destination_), oldBody);
  EXPECT_EQ(namesIn(folder_), std::set<std::string>{"elements.txt"});
}

TEST_F(DownloadTest, ReadOnlyFolderFailsAndKeepsTheOldFile) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  writeOld(goodTime() - 86400);
  // Read and execute still allow listing the folder and opening the old file, but not creating a
  // new one in it.
  fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
  const FetchResult result = fetchToFile(request("/good"), startsWithComet, nullptr);
  fs::permissions(folder_, fs::perms::owner_all);
  EXPECT_EQ(result.status, FetchResult::Failed);
  EXPECT_NE(result.error.find("cannot create a file beside " + destination_.string() +
                              ": Permission denied"),
            std::string::npos)
      << result.error;
  EXPECT_EQ(readFile(destination_), oldBody);
  EXPECT_EQ(namesIn(folder_), std::set<std::string>{"elements.txt"});
}

TEST_F(DownloadTest, MessagesShowNoControlCharacters) {
  // ESC [2J would clear a terminal. Each of the two control bytes must become one question mark,
  // while the printable "[2J" stays.
  const FetchResult result =
      fetchToFile(request("/status/404\x01\x1b[2J"), startsWithComet, nullptr);
  EXPECT_EQ(result.status, FetchResult::Failed);
  EXPECT_NE(result.error.find("/status/404??[2J"), std::string::npos) << result.error;
  // The cast keeps bytes from 0x80 up from counting as negative where char is signed.
  for (const char c : result.error) EXPECT_GE(static_cast<unsigned char>(c), 0x20u);
}

// A user name and password in the URL are sent, never shown.
TEST_F(DownloadTest, MessagesHideTheCredentialsOfTheUrl) {
  const std::string withCredentials = "http://user:secret@" + base_.substr(std::string("http://").size());
  const std::string hidden = "http://***@" + base_.substr(std::string("http://").size());
  const struct {
    const char* path;
    const char* error;  // the end of the message; "" when it succeeds
  } cases[] = {
      {"/status/500", ": HTTP status 500"},
      {"/html", ": not an element file: no COMET line"},
      {"/agent", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::ostringstream progress;
    // The body of "/agent" does not begin with COMET, so that case takes a check that accepts
    // everything. Naming ContentCheck on one side gives both branches a common type.
    const FetchResult result = fetchToFile(request(withCredentials + c.path),
                                           *c.error ? ContentCheck(startsWithComet)
                                                    : [](std::string_view) { return std::optional<std::string>(); },
                                           &progress);
    if (*c.error == '\0') {
      EXPECT_EQ(result.status, FetchResult::Updated) << result.error;
      EXPECT_EQ(progress.str().rfind("\rdownloading " + hidden + c.path + ": 1 KiB", 0), 0u) << progress.str();
    } else {
      EXPECT_EQ(result.error, "cannot download " + hidden + c.path + c.error);
    }
    EXPECT_EQ(result.error.find("secret"), std::string::npos) << result.error;
    EXPECT_EQ(progress.str().find("secret"), std::string::npos) << progress.str();
  }
}

TEST_F(DownloadTest, SendsItsUserAgentAndDrawsProgressOnOneLine) {
  std::ostringstream progress;
  const FetchResult result =
      fetchToFile(request("/agent"), [](std::string_view) { return std::nullopt; }, &progress);
  ASSERT_EQ(result.status, FetchResult::Updated) << result.error;
  // The two literals are joined at compile time, so COMETPOS_VERSION has to be a string literal.
  EXPECT_EQ(readFile(destination_), "cometpos/" COMETPOS_VERSION);
  EXPECT_EQ(progress.str().rfind("\rdownloading " + base_ + "/agent: 1 KiB of 1 KiB", 0), 0u)
      << progress.str();
  // The line is redrawn from its "\r"; the final newline keeps later output from running on behind
  // it.
  EXPECT_EQ(progress.str().back(), '\n');
}

}  // namespace
}  // namespace cometpos

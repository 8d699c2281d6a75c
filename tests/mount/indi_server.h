// indiserver with its drivers as a child process on a free port of
// 127.0.0.1, each server with its own local socket, FIFO and temporary HOME
// (so that two run at once and the simulator's saved settings stay in the
// test's folder); stopped with its drivers, and its folder removed, when
// the object goes, whatever the test's outcome. And the program run as a
// process with its output in files of that folder.
#pragma once

#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "mount/indi_link.h"

namespace cometpos::testing {

// A port of 127.0.0.1 no one listens on just now.
inline int freePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(fd);
  return port;
}

inline double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Waits up to `seconds` for `done`; its last answer.
inline bool waitFor(double seconds, const std::function<bool()>& done) {
  const auto start = std::chrono::steady_clock::now();
  while (!done()) {
    if (secondsSince(start) > seconds) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

class IndiTestServer {
 public:
  // Starts indiserver with the drivers; false when no server answers within a minute.
  bool start(const std::vector<std::string>& drivers) {
    char folder[] = "/tmp/cometpos-indi-XXXXXX";
    if (!::mkdtemp(folder)) return false;
    folder_ = folder;
    std::filesystem::create_directory(folder_ / "home");
    const std::string fifo = (folder_ / "fifo").string();
    if (::mkfifo(fifo.c_str(), 0600) != 0) return false;
    for (int attempt = 0; attempt < 5; ++attempt) {
      port_ = freePort();
      pid_ = ::fork();
      if (pid_ < 0) return false;
      if (pid_ == 0) {
        ::setpgid(0, 0);  // the server and its drivers, stopped together
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // and with the test, however it ends
        ::setenv("HOME", (folder_ / "home").c_str(), 1);
        const int log = ::open((folder_ / "server.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        ::dup2(log, STDOUT_FILENO);
        ::dup2(log, STDERR_FILENO);
        std::vector<std::string> words = {"indiserver", "-p", std::to_string(port_), "-u",
                                          (folder_ / "socket").string(), "-f", fifo};
        words.insert(words.end(), drivers.begin(), drivers.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        ::execvp("indiserver", argv.data());
        ::_exit(127);
      }
      ::setpgid(pid_, pid_);
      const bool up = waitFor(60.0, [this]() {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
          pid_ = -1;
          return true;
        }
        std::string problem;
        return mount::connectIndiServer("127.0.0.1", port_, 5, problem) != nullptr;
      });
      if (up && pid_ > 0) return true;
      stop();  // the port was taken meanwhile: another one
    }
    return false;
  }

  void stop() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGTERM);
    if (!waitFor(10.0, [this]() { return ::waitpid(pid_, nullptr, WNOHANG) == pid_; })) {
      ::kill(-pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::kill(-pid_, SIGKILL);  // any driver left behind
    pid_ = -1;
  }

  ~IndiTestServer() {
    stop();
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }

  int port() const { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  const std::filesystem::path& folder() const { return folder_; }
  std::string log() const {
    std::ifstream in(folder_ / "server.log");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  std::filesystem::path folder_;
  int port_ = 0;
  pid_t pid_ = -1;
};

// The program run with the words, its output in files of `folder`, with
// `environment` ("NAME=VALUE") added.
class ProgramRun {
 public:
  ProgramRun(const std::filesystem::path& folder, const std::vector<std::string>& words,
             const std::vector<std::string>& environment = {})
      : out_(folder / ("out" + std::to_string(++count()))), err_(folder / ("err" + std::to_string(count()))) {
    pid_ = ::fork();
    if (pid_ == 0) {
      const int out = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int err = ::open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(out, STDOUT_FILENO);
      ::dup2(err, STDERR_FILENO);
      ::unsetenv("COMETPOS_INDI");
      ::unsetenv("COMETPOS_SITE");
      for (const std::string& variable : environment) ::putenv(::strdup(variable.c_str()));
      std::vector<std::string> all = {COMETPOS_BINARY};
      all.insert(all.end(), words.begin(), words.end());
      std::vector<char*> argv;
      for (std::string& word : all) argv.push_back(word.data());
      argv.push_back(nullptr);
      ::execv(COMETPOS_BINARY, argv.data());
      ::_exit(127);
    }
  }
  ~ProgramRun() {
    if (pid_ > 0 && status_ < 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // The exit status, waiting up to `seconds`; -1 when it is still running (then killed).
  int finish(double seconds = 300.0) {
    if (status_ >= 0) return status_;
    int status = 0;
    if (!waitFor(seconds, [&]() { return ::waitpid(pid_, &status, WNOHANG) == pid_; })) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      return status_ = 1000;
    }
    return status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  void signal(int number) const { ::kill(pid_, number); }
  std::string out() const { return read(out_); }
  std::string err() const { return read(err_); }

 private:
  static int& count() {
    static int runs = 0;
    return runs;
  }
  static std::string read(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::filesystem::path out_, err_;
  pid_t pid_ = -1;
  int status_ = -1;
};

}  // namespace cometpos::testing

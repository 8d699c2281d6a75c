// fault_server.py as a child process on 127.0.0.1 and a free port, for the
// tests of downloads; stopped when the object goes.
#pragma once

#include <csignal>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace cometpos::testing {

class FaultServer {
public:
  // Starts the server, serving `folder` under /files/ when given; false when
  // it did not say its port within kStartSeconds (Python's start takes a
  // tenth of a second alone and many seconds on a loaded machine).
  static constexpr int kStartSeconds = 120;
  bool start(const std::string& folder = "") {
    // The server is local: no proxy of the environment may come between.
    setenv("no_proxy", "127.0.0.1", 1);
    setenv("NO_PROXY", "127.0.0.1", 1);
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return false;
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      execl(COMETPOS_PYTHON, COMETPOS_PYTHON, COMETPOS_FAULT_SERVER, "0",
            folder.empty() ? nullptr : folder.c_str(), nullptr);
      _exit(127);
    }
    close(out[1]);
    std::string line;
    pollfd ready{out[0], POLLIN, 0};
    char c = 0;
    while (poll(&ready, 1, kStartSeconds * 1000) == 1 && read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    if (line.empty()) return false;
    base_ = "http://127.0.0.1:" + line;
    return true;
  }

  ~FaultServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

  // "http://127.0.0.1:PORT", to which a path is added.
  const std::string& base() const { return base_; }

private:
  pid_t pid_ = -1;
  std::string base_;
};

}  // namespace cometpos::testing

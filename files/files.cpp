#include "files/files.h"

#include <cerrno>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace cometpos {

namespace {

std::string failure(std::string_view what, const std::string& path, int errorNumber) {
  std::string text(what);
  text += ' ';
  text += path;
  text += ": ";
  text += std::strerror(errorNumber);
  return text;
}

// The folder part of `path` ("." when it has none) and its last component.
std::string folderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void closeKeepingErrno(int fd) {
  const int saved = errno;
  ::close(fd);
  errno = saved;
}

// fsync of a folder, so that a rename in it survives a crash.
bool syncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  closeKeepingErrno(fd);
  return synced;
}

}  // namespace

bool readRegularFile(const std::string& path, std::size_t maxBytes, std::string& content,
                     std::string& error) {
  content.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    error = std::strerror(errno);
    ::close(fd);
    return false;
  }
  if (!S_ISREG(status.st_mode) && path != "/dev/stdin") {
    error = S_ISDIR(status.st_mode) ? std::strerror(EISDIR) : "not a regular file";
    ::close(fd);
    return false;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    error = std::strerror(errno);
    ::close(fd);
    return false;
  }
  // One byte more than allowed tells a file of exactly maxBytes from a longer one.
  char buffer[65536];
  for (;;) {
    const std::size_t room = maxBytes - content.size();
    const std::size_t request = (room < sizeof buffer - 1 ? room : sizeof buffer - 1) + 1;
    const ssize_t got = ::read(fd, buffer, request);
    if (got < 0) {
      if (errno == EINTR) continue;
      error = std::strerror(errno);
      content.clear();
      ::close(fd);
      return false;
    }
    if (got == 0) break;
    content.append(buffer, static_cast<std::size_t>(got));
    if (content.size() > maxBytes) {
      error = "too large (more than " + std::to_string(maxBytes) + " bytes)";
      content.clear();
      ::close(fd);
      return false;
    }
  }
  ::close(fd);
  return true;
}

std::optional<std::int64_t> modificationTimeUnixSeconds(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return static_cast<std::int64_t>(status.st_mtim.tv_sec);
}

TemporaryFile::~TemporaryFile() { abandon(); }

bool TemporaryFile::create(const std::string& target, std::string& error) {
  abandon();
  mode_t mode = 0644;
  bool keepMode = false;
  struct stat old {};
  if (::lstat(target.c_str(), &old) == 0) {
    // Only a regular file is replaced: a device, a FIFO, a link or a folder
    // of that name stays as it is.
    if (!S_ISREG(old.st_mode)) {
      error = target + " is not a regular file: it is left as it is";
      return false;
    }
    mode = old.st_mode & 0777;
    keepMode = true;
  }
  const std::string folder = folderOf(target);
  const std::string prefix = (folder == "/" ? "/" : folder + "/") + "." + nameOf(target) + ".";
  std::random_device random;
  static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = prefix;
    for (int i = 0; i < 8; ++i) candidate += digits[random() % 36];
    candidate += ".tmp";
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          mode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      error = failure("cannot create a file beside", target, errno);
      return false;
    }
    // The umask applies to a new file, not to the mode an old file had.
    if (keepMode && ::fchmod(fd, mode) != 0) {
      error = failure("cannot set the mode of a file beside", target, errno);
      ::close(fd);
      ::unlink(candidate.c_str());
      return false;
    }
    fd_ = fd;
    path_ = std::move(candidate);
    target_ = target;
    return true;
  }
  error = "cannot create a file beside " + target + ": no unused name";
  return false;
}

bool TemporaryFile::append(std::string_view bytes, std::string& error) {
  if (fd_ < 0) {
    error = "cannot write " + target_ + ": no temporary file open";
    return false;
  }
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      error = failure("cannot write", path_, errno);
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool TemporaryFile::setModificationTime(std::int64_t unixSeconds, std::string& error) {
  if (fd_ < 0) {
    error = "cannot set the time of " + target_ + ": no temporary file open";
    return false;
  }
  struct timespec times[2] {};
  times[0].tv_sec = static_cast<time_t>(unixSeconds);
  times[1].tv_sec = static_cast<time_t>(unixSeconds);
  if (::futimens(fd_, times) != 0) {
    error = failure("cannot set the time of", path_, errno);
    return false;
  }
  return true;
}

bool TemporaryFile::commit(std::string& error) {
  if (fd_ < 0) {
    error = "cannot replace " + target_ + ": no temporary file open";
    return false;
  }
  if (::fsync(fd_) != 0) {
    error = failure("cannot write to disk", path_, errno);
    abandon();
    return false;
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    error = failure("cannot write", path_, errno);
    abandon();
    return false;
  }
  if (::rename(path_.c_str(), target_.c_str()) != 0) {
    error = failure("cannot replace", target_, errno);
    abandon();
    return false;
  }
  path_.clear();
  if (!syncFolder(folderOf(target_))) {
    error = failure("replaced, but cannot write to disk the folder of", target_, errno);
    return false;
  }
  return true;
}

void TemporaryFile::abandon() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!path_.empty()) {
    ::unlink(path_.c_str());
    path_.clear();
  }
}

bool replaceFileAtomically(const std::string& path, std::string_view content, std::string& error) {
  TemporaryFile file;
  return file.create(path, error) && file.append(content, error) && file.commit(error);
}

namespace {

// `folder` (absolute) followed by `below`, with one '/' between them.
std::string joined(std::string folder, std::string_view below) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder.back() != '/') folder += '/';
  folder += below;
  return folder;
}

}  // namespace

std::optional<std::string> dataFolder(const char* xdgDataHome, const char* home) {
  if (xdgDataHome != nullptr && xdgDataHome[0] == '/') return joined(xdgDataHome, "cometpos");
  if (home != nullptr && home[0] == '/') return joined(home, ".local/share/cometpos");
  return std::nullopt;
}

bool makeFolders(const std::string& path, std::string& error) {
  if (path.empty()) {
    error = "cannot create a folder with an empty name";
    return false;
  }
  // Each prefix ending before a '/', then the whole path.
  for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string part = path.substr(0, end);
    if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
      error = failure("cannot create the folder", part, errno);
      return false;
    }
    if (end == std::string::npos) break;
  }
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    error = failure("cannot create the folder", path, errno);
    return false;
  }
  if (!S_ISDIR(status.st_mode)) {
    error = "cannot create the folder " + path + ": a file of that name exists";
    return false;
  }
  return true;
}

namespace {

bool isRegularFile(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

std::optional<std::string> locateDataFile(const std::string& name,
                                          const std::optional<std::string>& dataFolder) {
  if (isRegularFile(name)) return name;
  if (!dataFolder) return std::nullopt;
  std::string inFolder = joined(*dataFolder, name);
  if (isRegularFile(inFolder)) return inFolder;
  return std::nullopt;
}

}  // namespace cometpos

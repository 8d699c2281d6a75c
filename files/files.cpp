#include "files/files.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <random>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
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

// The temporary files a signal removes: their paths in fixed buffers, each
// marked in use only once it is written whole, so that the handler needs no
// allocation and never reads a half-written path.
constexpr int kListedFiles = 8;
constexpr std::size_t kListedPathSize = 4096;
char listedPath[kListedFiles][kListedPathSize];
volatile std::sig_atomic_t listed[kListedFiles];

constexpr int kRemovingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The removing signals blocked for the life of the object: the list and the
// file system then change together (a file is never made without being
// listed, nor listed after it is gone).
class RemovingSignalsHeld {
public:
  RemovingSignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kRemovingSignals) sigaddset(&set, signal);
    held_ = ::pthread_sigmask(SIG_BLOCK, &set, &saved_) == 0;
  }
  ~RemovingSignalsHeld() {
    if (held_) ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
  }
  RemovingSignalsHeld(const RemovingSignalsHeld&) = delete;
  RemovingSignalsHeld& operator=(const RemovingSignalsHeld&) = delete;

private:
  sigset_t saved_;
  bool held_ = false;
};

// The slot the path is listed in; -1 when it is too long or the list is full.
int listPath(const std::string& path) {
  if (path.size() >= kListedPathSize) return -1;
  for (int slot = 0; slot < kListedFiles; ++slot) {
    if (listed[slot] != 0) continue;
    std::memcpy(listedPath[slot], path.c_str(), path.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    listed[slot] = 1;
    return slot;
  }
  return -1;
}

void unlistPath(int& slot) {
  if (slot >= 0) listed[slot] = 0;
  slot = -1;
}

extern "C" void removeListedFilesAndEnd(int signal) {
  removeTemporaryFiles();
  // The default action once the handler returns: the signal stays blocked
  // until then, and pending.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  ::raise(signal);
}

// Whether `fd` is still the file named `path` (the name was not taken away).
bool stillNamed(int fd, const std::string& path) {
  struct stat opened {}, named {};
  return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
}

}  // namespace

MappedFile::~MappedFile() {
  if (data_ != nullptr) ::munmap(data_, size_);
}

bool MappedFile::open(const std::string& path, std::size_t maxBytes, std::string& error) {
  if (data_ != nullptr) ::munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct stat status {};
  bool ok = ::fstat(fd, &status) == 0;
  if (!ok) {
    error = std::strerror(errno);
  } else if (!S_ISREG(status.st_mode)) {
    error = S_ISDIR(status.st_mode) ? std::strerror(EISDIR) : "not a regular file";
    ok = false;
  } else if (static_cast<std::uint64_t>(status.st_size) > maxBytes) {
    error = "too large (more than " + std::to_string(maxBytes) + " bytes)";
    ok = false;
  } else if (status.st_size > 0) {
    void* const data = ::mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (data == MAP_FAILED) {
      error = std::strerror(errno);
      ok = false;
    } else {
      data_ = data;
      size_ = static_cast<std::size_t>(status.st_size);
    }
  }
  ::close(fd);
  return ok;
}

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

namespace {

bool sameInode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

bool sameFile(const std::string& a, const std::string& b) {
  struct stat first {}, second {};
  const bool firstExists = ::stat(a.c_str(), &first) == 0, secondExists = ::stat(b.c_str(), &second) == 0;
  if (firstExists || secondExists) return firstExists && secondExists && sameInode(first, second);
  return nameOf(a) == nameOf(b) && ::stat(folderOf(a).c_str(), &first) == 0 &&
         ::stat(folderOf(b).c_str(), &second) == 0 && sameInode(first, second);
}

bool isRegularFileOnDescriptor(const std::string& path, int fd) {
  struct stat named {}, open {};
  return ::fstat(fd, &open) == 0 && S_ISREG(open.st_mode) && ::stat(path.c_str(), &named) == 0 &&
         S_ISREG(named.st_mode) && sameInode(named, open);
}

std::optional<std::string> replacementProblem(const std::string& target) {
  struct stat old {};
  if (::lstat(target.c_str(), &old) == 0) {
    if (S_ISDIR(old.st_mode)) return "is a folder";
    if (S_ISFIFO(old.st_mode)) return "is a FIFO";
    if (S_ISCHR(old.st_mode) || S_ISBLK(old.st_mode)) return "is a device";
    if (S_ISSOCK(old.st_mode)) return "is a socket";
    if (S_ISLNK(old.st_mode)) return "is a link";
    if (!S_ISREG(old.st_mode)) return "is not a regular file";
  } else if (errno != ENOENT) {
    return std::string("cannot be examined: ") + std::strerror(errno);
  }
  const std::string folder = folderOf(target);
  struct stat place {};
  if (::stat(folder.c_str(), &place) != 0) return "cannot be created: " + folder + ": " + std::strerror(errno);
  if (!S_ISDIR(place.st_mode)) return "cannot be created: " + folder + ": " + std::strerror(ENOTDIR);
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return "cannot be created: " + folder + ": " + std::strerror(errno);
  return std::nullopt;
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
    int fd = -1;
    int slot = -1;
    {
      const RemovingSignalsHeld held;
      fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
      if (fd >= 0) slot = listPath(candidate);
    }
    if (fd < 0) {
      if (errno == EEXIST) continue;
      error = failure("cannot create a file beside", target, errno);
      return false;
    }
    fd_ = fd;
    slot_ = slot;
    path_ = std::move(candidate);
    target_ = target;
    // Locked as in use. A file that another process locked or removed
    // between the open and the lock (a cleaner at work) is given up for
    // another name; where flock is not supported the file is used unlocked.
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if ((!locked && errno == EWOULDBLOCK) || (locked && !stillNamed(fd, path_))) {
      if (!stillNamed(fd, path_)) path_.clear();  // no longer ours to remove
      abandon();
      continue;
    }
    // The umask applies to a new file, not to the mode an old file had.
    if (keepMode && ::fchmod(fd, mode) != 0) {
      error = failure("cannot set the mode of a file beside", target, errno);
      abandon();
      return false;
    }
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
  // Renamed while still open and locked: no cleaner takes it on the way.
  bool renamed = false;
  {
    const RemovingSignalsHeld held;
    renamed = ::rename(path_.c_str(), target_.c_str()) == 0;
    if (renamed) {
      unlistPath(slot_);
      path_.clear();
    }
  }
  if (!renamed) {
    error = failure("cannot replace", target_, errno);
    abandon();
    return false;
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    error = failure("replaced, but cannot write", target_, errno);
    return false;
  }
  if (!syncFolder(folderOf(target_))) {
    error = failure("replaced, but cannot write to disk the folder of", target_, errno);
    return false;
  }
  return true;
}

void TemporaryFile::abandon() {
  // Removed while still locked, then closed.
  if (!path_.empty() || slot_ >= 0) {
    const RemovingSignalsHeld held;
    if (!path_.empty()) ::unlink(path_.c_str());
    unlistPath(slot_);
    path_.clear();
  }
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

void removeTemporaryFiles() {
  for (int slot = 0; slot < kListedFiles; ++slot) {
    if (listed[slot] != 0) ::unlink(listedPath[slot]);
  }
}

void removeTemporaryFilesOnSignals() {
  for (const int signal : kRemovingSignals) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction removing {};
    removing.sa_handler = removeListedFilesAndEnd;
    sigemptyset(&removing.sa_mask);
    for (const int other : kRemovingSignals) sigaddset(&removing.sa_mask, other);
    removing.sa_flags = SA_RESTART;
    ::sigaction(signal, &removing, nullptr);
  }
}

namespace {

// Whether `name` is ".BASE.XXXXXXXX.tmp", the name TemporaryFile gives a
// file beside BASE.
bool isTemporaryNameOf(std::string_view name, std::string_view base) {
  constexpr std::string_view suffix = ".tmp";
  constexpr std::size_t randomLength = 8;
  if (name.size() != 1 + base.size() + 1 + randomLength + suffix.size()) return false;
  if (name.front() != '.' || name.substr(1, base.size()) != base || name[1 + base.size()] != '.') return false;
  for (const char c : name.substr(2 + base.size(), randomLength)) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
  }
  return name.substr(name.size() - suffix.size()) == suffix;
}

}  // namespace

std::size_t removeStaleTemporaryFiles(const std::string& target) {
  const std::string folder = folderOf(target), base = nameOf(target);
  if (base.empty()) return 0;
  DIR* entries = ::opendir(folder.c_str());
  if (entries == nullptr) return 0;
  std::size_t removed = 0;
  while (const dirent* entry = ::readdir(entries)) {
    if (!isTemporaryNameOf(entry->d_name, base)) continue;
    const std::string path = (folder == "/" ? "/" : folder + "/") + entry->d_name;
    // Opened without following a link and without waiting on a FIFO; only a
    // regular file that nobody holds is removed, the name checked to be the
    // same file once locked.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        stillNamed(fd, path) && ::unlink(path.c_str()) == 0) {
      ++removed;
    }
    ::close(fd);
  }
  ::closedir(entries);
  return removed;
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

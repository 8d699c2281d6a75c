// Files on the local disk: reading a file that may be anything the user
// named, replacing a file so that a reader sees either the whole old or the
// whole new content, and the folder where downloaded data is kept.
//
// Every routine that can fail returns false (or nothing) and sets `error` to
// one line naming what failed and why (strerror of the failing call), for
// example "cannot create a file beside /x/y.txt: Permission denied".
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cometpos {

// The whole content of `path`, at most `maxBytes` bytes. The file is opened
// with O_RDONLY | O_NONBLOCK | O_CLOEXEC, so that opening a FIFO or a device
// never waits, and refused unless fstat reports a regular file; the path
// "/dev/stdin" is accepted whatever it is (a pipe, a terminal). Reading then
// proceeds with blocking reads. A file longer than `maxBytes` is refused
// ("too large"). On failure `content` is left empty and `error` says why
// without naming the file (the caller names it as it may be shown):
// strerror's text, "not a regular file" or "too large (more than N bytes)".
bool readRegularFile(const std::string& path, std::size_t maxBytes, std::string& content,
                     std::string& error);

// A regular file mapped into memory read-only (mmap), so that a large file
// of which a few pages are read costs only those pages. Opened as
// readRegularFile opens (O_NONBLOCK, regular files only); an empty file maps
// to no bytes. A file changed by another process while mapped may show
// either content (a file of the data folder is replaced by a rename, which
// leaves the mapped one whole).
class MappedFile {
public:
  MappedFile() = default;
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  // Maps `path`, at most maxBytes long; false and `error` as readRegularFile.
  bool open(const std::string& path, std::size_t maxBytes, std::string& error);
  std::string_view bytes() const { return {static_cast<const char*>(data_), size_}; }

private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
};

// The modification time of `path` (following a symbolic link), in whole
// seconds since 1970-01-01 00:00:00 UTC; nothing when it cannot be read
// (most often: no such file).
std::optional<std::int64_t> modificationTimeUnixSeconds(const std::string& path);

// Whether two paths name the same file, whatever their spelling
// ("x.svg", "./x.svg", "d/../x.svg", a link): when both exist (links
// followed) the same device and inode; when neither exists the same last
// component in the same folder (the folders compared by device and inode),
// so that two files still to be written compare too; else false.
bool sameFile(const std::string& a, const std::string& b);

// Whether `path` names the regular file open on the descriptor `fd` (the
// same device and inode, links followed): a file written to `path` by a
// rename would leave what is written to `fd` in a file no name reaches.
// False when either is not a regular file or cannot be examined.
bool isRegularFileOnDescriptor(const std::string& path, int fd);

// Why a file written whole could not be put at `target` (TemporaryFile,
// replaceFileAtomically), found before anything is written: it is there but
// no regular file ("a folder", "a FIFO", "a device", "a socket", "a link":
// only a regular file is replaced), or its folder cannot be examined or is
// no folder or cannot be written in (strerror's words). Nothing when it can
// be tried (the write itself may still fail).
std::optional<std::string> replacementProblem(const std::string& target);

// A temporary file in the same folder as a target path, that either becomes
// the target in one rename or disappears. Its name is ".NAME.XXXXXXXX.tmp"
// beside NAME (eight of 0-9 and a-z), unique (created with O_EXCL, never
// following a link), its mode that of the existing target when there is one,
// else 0644 less the umask. It holds an exclusive flock on the file while it
// is open, so that removeStaleTemporaryFiles leaves it alone, and its path
// is on the list that removeTemporaryFilesOnSignals empties. The destructor
// removes the file unless it was committed.
class TemporaryFile {
public:
  TemporaryFile() = default;
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // Creates the temporary file beside `target` (any file open before is
  // abandoned first).
  bool create(const std::string& target, std::string& error);
  // Writes all of `bytes` at the end of the file (short writes and EINTR
  // retried).
  bool append(std::string_view bytes, std::string& error);
  // Sets the modification (and access) time of the file, in whole seconds
  // since 1970-01-01 00:00:00 UTC.
  bool setModificationTime(std::int64_t unixSeconds, std::string& error);
  // fsync, rename over the target, close, fsync of the folder. On a failure
  // before the rename the temporary file is removed and the target left as
  // it was; when only the close or the final fsync of the folder fails the
  // target has already been replaced (the error says so).
  bool commit(std::string& error);
  // Closes and removes the temporary file; nothing when there is none.
  void abandon();

  // The temporary file's path; empty when none is open.
  const std::string& path() const { return path_; }

private:
  int fd_ = -1;
  int slot_ = -1;  // the path's place on the list of removeTemporaryFilesOnSignals; -1 for none
  std::string path_;
  std::string target_;
};

// Makes SIGINT, SIGTERM and SIGHUP remove every temporary file still open
// (TemporaryFile) before the process ends by that signal's default action,
// so that the exit status is the signal's. A signal the process ignores
// stays ignored (nohup, a background job). The handler only unlinks the
// paths kept in a fixed list of buffers (8 of 4096 bytes: a longer path or a
// ninth file is not removed) and raises the signal again. Call once, at the
// start of main.
void removeTemporaryFilesOnSignals();

// Removes every temporary file still open (TemporaryFile) as the signals of
// removeTemporaryFilesOnSignals do, for a process that ends without
// unwinding (std::terminate, _Exit); only unlink is called.
void removeTemporaryFiles();

// Removes what an earlier TemporaryFile beside `target` left behind (a
// process killed by SIGKILL, a crash, a power cut): the entries of the
// target's folder whose name is exactly "." NAME "." eight of 0-9 and a-z
// ".tmp", that are regular files (not followed through a link) and that no
// TemporaryFile holds (no flock can be taken on them: such a file is left).
// Returns how many it removed.
std::size_t removeStaleTemporaryFiles(const std::string& target);

// Replaces the content of `path` by `content`: a temporary file beside it,
// written, fsynced, renamed over `path`, then the folder fsynced. On any
// failure before the rename the temporary file is removed and the old file
// (or its absence) is left as it was. Only a regular file (or none) is
// replaced: a device, a FIFO, a symbolic link or a folder is refused.
bool replaceFileAtomically(const std::string& path, std::string_view content, std::string& error);

// The folder of cometpos's downloaded data: "$XDG_DATA_HOME/cometpos" when
// XDG_DATA_HOME is set, non-empty and absolute, else
// "$HOME/.local/share/cometpos" when HOME is set, non-empty and absolute,
// else nothing. The arguments are the two variables' values (nullptr when
// unset); the routine reads no environment itself.
std::optional<std::string> dataFolder(const char* xdgDataHome, const char* home);

// Creates `path` and every missing folder above it (mode 0755 less the
// umask), as `mkdir -p` does. True when it exists as a folder at the end.
bool makeFolders(const std::string& path, std::string& error);

// Where a data file named `name` (no folder, e.g. "CometEls.txt") is found
// when the user names none: in the working directory when a regular file
// (or a link to one) of that name is there, else in `dataFolder` when it is
// given and holds one; nothing when neither has it. The result is `name`
// itself or "dataFolder/name".
std::optional<std::string> locateDataFile(const std::string& name,
                                          const std::optional<std::string>& dataFolder);

}  // namespace cometpos

/*
 * Checks what a TZ value stands for before the C library acts on it. timeZoneProblem drops a
 * leading colon, builds a path and lets zoneFile classify what lies there; when nothing does,
 * ruleForm tries the value as a POSIX rule. The rule parser is a chain of small functions that
 * take the text by reference and cut the matched part off its front, so the order of the calls is
 * the grammar. timeZoneFile builds the same path without touching the disk. No state outlives a
 * call.
 */
#include "files/time_zone.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "text/printable.h"

namespace cometpos {

namespace {

constexpr const char* kZoneDatabase = "/usr/share/zoneinfo";
constexpr std::size_t kLongestName = 4096;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A number of 1 to `most` digits from the text's front, from `least` to
// `limit`.
bool number(std::string_view& text, std::size_t most, int least, int limit) {
  // The calls here pass at most 3 for `most`, so value cannot overflow. A digit too many stays at
  // the text's front, where the caller's next step refuses it.
  int value = 0;
  std::size_t count = 0;
  while (count < most && count < text.size() && isDigit(text[count])) {
    value = value * 10 + (text[count] - '0');
    ++count;
  }
  if (count == 0 || value < least || value > limit) return false;
  text.remove_prefix(count);
  return true;
}

bool take(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

// A zone's name: three or more letters, or <...> of letters, digits, + and -.
bool zoneName(std::string_view& text) {
  std::size_t count = 0;
  if (take(text, '<')) {
    while (count < text.size() && (isLetter(text[count]) || isDigit(text[count]) || text[count] == '+' ||
                                   text[count] == '-')) {
      ++count;
    }
    // Reaching the end means the closing '>' never came. The count leaves out the brackets: for
    // "<+03>" it is 3, and the cut below takes 4, since take has already removed the '<'.
    if (count < 3 || count >= text.size() || text[count] != '>') return false;
    text.remove_prefix(count + 1);
    return true;
  }
  while (count < text.size() && isLetter(text[count])) ++count;
  if (count < 3) return false;
  text.remove_prefix(count);
  return true;
}

// [+-]hh[:mm[:ss]], hh at most `maxHours`.
bool clockTime(std::string_view& text, int maxHours) {
  // The minus is tried only when there was no plus, so "+-1" keeps its second sign and fails in
  // number.
  if (!take(text, '+')) take(text, '-');
  // Three digits are let in for rule times, which reach 167. For an offset, maxHours does the
  // limiting: "024" passes and "025" does not.
  if (!number(text, 3, 0, maxHours)) return false;
  if (take(text, ':')) {
    if (!number(text, 2, 0, 59)) return false;
    if (take(text, ':') && !number(text, 2, 0, 59)) return false;
  }
  return true;
}

// Jn (1..365), n (0..365) or Mm.w.d, optionally /time.
bool changeDate(std::string_view& text) {
  bool dated = false;
  if (take(text, 'J')) {
    dated = number(text, 3, 1, 365);
  } else if (take(text, 'M')) {
    dated = number(text, 2, 1, 12) && take(text, '.') && number(text, 1, 1, 5) && take(text, '.') &&
            number(text, 1, 0, 6);
  } else {
    dated = number(text, 3, 0, 365);
  }
  // The slash is optional, but once it is taken a time must follow, so "M10.5.0/" is refused.
  return dated && (!take(text, '/') || clockTime(text, 167));
}

enum class RuleForm { Invalid, Fixed, DatesGiven, DatesFromFile };

RuleForm ruleForm(std::string_view text) {
  // A bare UT name: the C library gives UT under it, which is right.
  if (text == "UTC" || text == "UT" || text == "GMT") return RuleForm::Fixed;
  if (!zoneName(text) || !clockTime(text, 24)) return RuleForm::Invalid;
  if (text.empty()) return RuleForm::Fixed;
  if (!zoneName(text)) return RuleForm::Invalid;
  // A comma here means the summer offset was left out, so clockTime, which needs a digit, must not
  // run.
  if (!text.empty() && text.front() != ',' && !clockTime(text, 24)) return RuleForm::Invalid;
  if (text.empty()) return RuleForm::DatesFromFile;
  // For CET-1CEST,M3.5.0,M10.5.0/3 the steps above have cut "CET", "-1" and "CEST", and the two
  // dates remain. Text left after the second date makes the rule invalid.
  if (!take(text, ',') || !changeDate(text) || !take(text, ',') || !changeDate(text) || !text.empty()) {
    return RuleForm::Invalid;
  }
  return RuleForm::DatesGiven;
}

// A value in a message: between quotes, control characters replaced.
std::string quoted(std::string_view value) {
  std::string text(1, '\'');
  text += quotedText(value, 80);
  text += '\'';
  return text;
}

bool hasParentComponent(std::string_view name) {
  // Whole components are compared, so "a..b" passes and "a/.." does not. The loop ends because the
  // last component sets start to one past the size.
  for (std::size_t start = 0; start <= name.size();) {
    std::size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

enum class ZoneFile { Missing, Good, NotRegular, NotAZone, Unreadable };

// What `path` is, following links; only a regular file is opened, to read
// the magic.
ZoneFile zoneFile(const std::string& path, int& error) {
  struct stat status {};
  // The type is looked up before opening, because opening a device or a FIFO can itself have
  // effects or block.
  if (::stat(path.c_str(), &status) != 0) {
    error = errno;
    // These two errors let the caller go on to the rule. A rule with a time holds a slash, so
    // "CET-1CEST,M3.5.0,M10.5.0/3" is first looked up as a file "3" in a folder that normally does
    // not exist.
    return error == ENOENT || error == ENOTDIR ? ZoneFile::Missing : ZoneFile::Unreadable;
  }
  if (!S_ISREG(status.st_mode)) return ZoneFile::NotRegular;
  // Should a FIFO take the file's place after the stat, O_NONBLOCK makes the open return at once
  // instead of waiting for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return ZoneFile::Unreadable;
  }
  // Replaced by something else since the stat: not read.
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    ::close(fd);
    return ZoneFile::NotRegular;
  }
  char magic[4] = {};
  ssize_t got = 0;
  do {
    got = ::read(fd, magic, sizeof magic);
  } while (got < 0 && errno == EINTR);
  ::close(fd);
  // A file of fewer than four bytes leaves got below 4 and counts as no zone.
  return got == 4 && std::memcmp(magic, "TZif", 4) == 0 ? ZoneFile::Good : ZoneFile::NotAZone;
}

}  // namespace

std::optional<std::string> timeZoneFile(const char* tz, const char* tzdir) {
  if (tz == nullptr) return std::string("/etc/localtime");  // the system's zone
  std::string_view name = tz;
  if (!name.empty() && name.front() == ':') name.remove_prefix(1);
  if (name.empty() || name.size() > kLongestName || hasParentComponent(name)) return std::nullopt;
  if (name.front() == '/') return std::string(name);
  // An empty tzdir counts as unset: "Europe/Paris" then gives /usr/share/zoneinfo/Europe/Paris.
  return std::string(tzdir != nullptr && tzdir[0] != '\0' ? tzdir : kZoneDatabase) + "/" + std::string(name);
}

std::optional<std::string> timeZoneProblem(const char* tz, const char* tzdir, std::string_view variable) {
  if (tz == nullptr || tz[0] == '\0') return std::nullopt;
  std::string_view name = tz;
  // Built before the colon is dropped, so that messages show the value as it was given.
  const std::string shown = std::string(variable) + " " + quoted(name);
  const bool fileOnly = name.front() == ':';
  if (fileOnly) name.remove_prefix(1);
  if (name.empty()) return std::nullopt;  // ":" alone: UT, as an empty TZ
  if (name.size() > kLongestName) return shown + " is too long to name a time zone";
  if (hasParentComponent(name)) return shown + " names no time zone: a zone's name has no '..'";
  const std::string folder = tzdir != nullptr && tzdir[0] != '\0' ? tzdir : kZoneDatabase;
  const bool absolute = name.front() == '/';
  const std::string path = absolute ? std::string(name) : folder + "/" + std::string(name);
  const std::string file = absolute ? shown + " is" : shown + " names " + quoted(path) + ", which is";
  int error = 0;
  // The file comes before the rule, so a value that could be either is judged as a file. Only
  // Missing goes on past this switch.
  switch (zoneFile(path, error)) {
    case ZoneFile::Good: return std::nullopt;
    case ZoneFile::NotRegular: return file + " not a regular file";
    case ZoneFile::NotAZone: return file + " not a time-zone file";
    case ZoneFile::Unreadable:
      return shown + ": cannot read " + quoted(path) + ": " + std::strerror(error);
    case ZoneFile::Missing: break;
  }
  // A colon or an absolute path rules out the reading as a rule, so a missing file is final for
  // both.
  const RuleForm form = fileOnly || absolute ? RuleForm::Invalid : ruleForm(name);
  if (form == RuleForm::Invalid) {
    return shown + " names no time zone: neither a zone of " + quoted(folder) +
           " nor a rule such as CET-1CEST,M3.5.0,M10.5.0/3";
  }
  if (form == RuleForm::DatesFromFile) {
    // The dates of summer time come from the database's posixrules, when it has one.
    const std::string rules = folder + "/posixrules";
    switch (zoneFile(rules, error)) {
      case ZoneFile::NotRegular:
        return shown + " takes its dates from " + quoted(rules) + ", which is not a regular file";
      case ZoneFile::Unreadable:
        return shown + ": cannot read " + quoted(rules) + ": " + std::strerror(error);
      case ZoneFile::Good:
      case ZoneFile::NotAZone:  // not read as a zone: the US rules stand in
      case ZoneFile::Missing: break;
    }
  }
  return std::nullopt;
}

}  // namespace cometpos

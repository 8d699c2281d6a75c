// Whether the C library can load the time zone a TZ value names, decided
// without letting it open anything but a regular file.
//
// The C library (glibc's tzset) takes TZ as a file of the zone database
// (TZDIR, else /usr/share/zoneinfo, joined with a relative name; an absolute
// path as it is; a leading ':' dropped) and, when no such file opens, as a
// POSIX rule such as "CET-1CEST,M3.5.0,M10.5.0/3"; a rule with a summer zone
// and no dates reads the database's "posixrules" file. A name it cannot
// take either way gives UT under the name's letters ("Europe"), and a FIFO
// or a device of that name is opened and read, which may never return.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cometpos {

// Why the time zone that the value `tz` of TZ names cannot be loaded (one
// line, naming TZ and quoting its value with control characters replaced);
// nothing when it can. `tzdir` is the value of TZDIR (nullptr when unset);
// this routine reads no environment itself.
//
// Loadable: TZ unset (nullptr: the system's default zone) or empty (UT);
// the name of a regular file of the zone database (links followed) that
// begins with the zone file's magic "TZif"; an absolute path to such a file;
// either preceded by ':'; or, when no file of that name exists, a POSIX
// rule (std offset [dst [offset] [,start[/time],end[/time]]], names of three
// or more letters or <...>, offsets [+-]hh[:mm[:ss]] up to 24 h, rule times
// up to 167 h, dates Jn, n or Mm.w.d) whose "posixrules" file, when it
// needs one, is a regular file or none. Refused: a name with a ".."
// component, one longer than 4096 bytes, a file that is not regular (a FIFO,
// a device, a folder) or lacks the magic, an absolute path or a ':' name that
// names no file, and any other text. Only regular files are opened (with
// O_NONBLOCK, to read the four bytes of the magic).
// `variable` is what the message calls the value: "TZ", "--tz", "COMETPOS_TZ".
std::optional<std::string> timeZoneProblem(const char* tz, const char* tzdir, std::string_view variable = "TZ");

// The file of the zone database that the value `tz` of TZ names, as the C
// library would open it (TZDIR's folder, else /usr/share/zoneinfo, joined
// with a relative name; an absolute path as it is; a leading ':' dropped),
// whether or not it exists; /etc/localtime, the system's zone, when TZ is
// unset; nothing when TZ is empty (UT) or names no file timeZoneProblem
// would let the C library open ('..', too long).
std::optional<std::string> timeZoneFile(const char* tz, const char* tzdir);

}  // namespace cometpos

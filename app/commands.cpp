#include "app/commands.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <optional>
#include <string>

#include "calendar/civil_date.h"
#include "catalog/mpc_file.h"
#include "catalog/mpc_query.h"
#include "dialogue/driver.h"
#include "download/download.h"
#include "files/files.h"
#include "files/time_zone.h"
#include "app/star_catalogues.h"
#include "app/table_approaches.h"
#include "app/progress_line.h"
#include "app/table_pictures.h"
#include "observer/observatory_codes.h"
#include "precise/file_elements.h"
#include "table/ephemeris.h"
#include "text/printable.h"
#include "timescale/utc.h"

namespace cometpos {

namespace {

constexpr const char* kPrinterFile = "printer.txt";

// The data files by the names the Minor Planet Center gives them, and where
// --update fetches them.
constexpr const char* kElementFileName = "CometEls.txt";
constexpr const char* kObservatoryCodesFileName = "ObsCodes.html";
constexpr const char* kElementsUrl = "https://www.minorplanetcenter.net/iau/MPCORB/CometEls.txt";
constexpr const char* kObservatoryCodesUrl =
    "https://www.minorplanetcenter.net/iau/lists/ObsCodes.html";

// No observation file is larger (2,240 records of Hale-Bopp with their
// comments take 300 kB; a COBS export of years, tens of MB).
constexpr std::size_t kLargestObservationFile = std::size_t{256} << 20;

// A data file older than this is worth a word on standard error.
constexpr std::int64_t kStaleDays = 30;

// No element file is larger (the whole file of the Minor Planet Center is
// about 300 kB).
constexpr std::size_t kLargestElementFile = std::size_t{64} << 20;

int fail(std::ostream& diagnostics, std::string_view what, int error) {
  diagnostics << "cometpos: " << what << ": " << std::strerror(error) << '\n';
  return 1;
}

// A closed standard input or error gets /dev/null in its place, so that no
// file opened later takes its number; a closed standard output is a failure.
bool standardChannelsOpen() {
  for (int fd : {STDIN_FILENO, STDERR_FILENO}) {
    if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
      const int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
      if (null != fd) return false;
    }
  }
  return ::fcntl(STDOUT_FILENO, F_GETFD) >= 0;
}

// The data folder of the environment (XDG_DATA_HOME, HOME); nothing when
// neither gives one.
std::optional<std::string> environmentDataFolder() {
  return dataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

// A data file the user did not name: the one of the working directory, else
// the data folder's. Nothing, and the reason on standard error, when neither
// has it.
std::optional<std::string> findDataFile(const std::string& name, std::ostream& diagnostics) {
  const std::optional<std::string> folder = environmentDataFolder();
  if (std::optional<std::string> found = locateDataFile(name, folder)) return found;
  diagnostics << "cometpos: no " << printableText(name) << " in the working directory";
  if (folder) diagnostics << " or in " << printableText(*folder);
  diagnostics << "; cometpos --update downloads it, --elements FILE names another\n";
  return std::nullopt;
}

// One line on standard error when a data file that was searched for is
// older than kStaleDays, suggesting --update.
void warnWhenStale(const std::string& path, std::ostream& diagnostics) {
  const std::optional<std::int64_t> modified = modificationTimeUnixSeconds(path);
  if (!modified) return;
  const std::int64_t days = (static_cast<std::int64_t>(std::time(nullptr)) - *modified) / 86400;
  if (days <= kStaleDays) return;
  diagnostics << "cometpos: " << printableText(path) << " is " << days
              << " days old; cometpos --update downloads a fresh one";
  if (path.find('/') == std::string::npos) {
    if (const std::optional<std::string> folder = environmentDataFolder()) {
      diagnostics << " into " << printableText(*folder)
                  << " (used when the working directory has none)";
    }
  }
  diagnostics << '\n';
}

}  // namespace

// The text of the query's element file; the exit status when it cannot be
// read (the reason on standard error). `used` is the file read.
std::optional<std::string> readElementFile(const CometQuery& query, std::ostream& diagnostics, int& status,
                                           std::string& used) {
  used = query.elementsFile;
  if (!query.elementsNamed) {
    const std::optional<std::string> found = findDataFile(query.elementsFile, diagnostics);
    if (!found) {
      status = 1;
      return std::nullopt;
    }
    used = *found;
  }
  std::string text, error;
  if (!readRegularFile(used, kLargestElementFile, text, error)) {
    diagnostics << "cometpos: cannot read " << printableText(used) << ": " << error << '\n';
    status = 1;
    return std::nullopt;
  }
  if (!query.elementsNamed) warnWhenStale(used, diagnostics);
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
    diagnostics << "cometpos: " << printableText(used) << ": not an element file: it is empty\n";
    status = 1;
    return std::nullopt;
  }
  return text;
}

// The comet the query names, from its element file; the exit status when it
// cannot be had (the reason on standard error). `used` is the file read.
std::optional<MpcSearch> searchElementFile(const std::string& text, const CometQuery& query,
                                          const std::string& used, std::ostream& diagnostics, int& status) {
  MpcSearch found = findMpcComet(text, query.name);
  status = searchStatus(found);
  if (status == 2) {
    // A file of which no line is a comet's is no element file, whatever it
    // was asked for: read whole only once the search has failed.
    if (const ElementFileCheck check = checkElementLines(readMpcFile(text), 0); check.problem) {
      diagnostics << "cometpos: " << printableText(used) << ": " << *check.problem << '\n';
      status = 1;
      return std::nullopt;
    }
  }
  if (status != 0) {
    diagnostics << searchMessage(found, query.name, used);
    return std::nullopt;
  }
  diagnostics << searchNote(found, used);
  return found;
}

std::optional<CometRecord> lookUpComet(const CometQuery& query, std::ostream& diagnostics,
                                       int& status, std::string& used) {
  const std::optional<std::string> text = readElementFile(query, diagnostics, status, used);
  if (!text) return std::nullopt;
  std::optional<MpcSearch> found = searchElementFile(*text, query, used, diagnostics, status);
  if (!found) return std::nullopt;
  return std::move(found->comet);
}

namespace {

// Downloads one data file into `path`; its line on `out` or `diagnostics`.
// `count` names what the check counted ("comets", "codes").
bool updateFile(const std::string& url, const std::string& path, const UpdateCommand& command,
                const ContentCheck& check, const std::size_t& counted, const char* count,
                std::ostream& out, std::ostream& diagnostics, std::ostream* progress) {
  FetchRequest request;
  request.url = url;
  request.destination = path;
  request.transferTimeoutSeconds = command.transferTimeoutSeconds;
  const bool existed = modificationTimeUnixSeconds(path).has_value();
  const FetchResult result = fetchToFile(request, check, progress);
  switch (result.status) {
    case FetchResult::Updated:
      out << printableText(path) << ": updated, " << result.bytes << " bytes, " << counted << ' '
          << count << '\n';
      return true;
    case FetchResult::NotModified:
      out << printableText(path) << ": already up to date\n";
      return true;
    case FetchResult::Failed:
      break;
  }
  diagnostics << "cometpos: cannot update " << printableText(path) << ": " << result.error
              << (existed ? " (the old file is kept)\n" : "\n");
  return false;
}

}  // namespace

namespace {

// Why the time zone of the environment's TZ cannot be loaded; nothing when
// it can (or TZ is unset).
std::optional<std::string> environmentTimeZoneProblem() {
  return timeZoneProblem(std::getenv("TZ"), std::getenv("TZDIR"));
}

// The local zone, the C library's from here on: a zone named (--tz,
// COMETPOS_TZ) becomes TZ once it is known to be loadable. Why it cannot
// be, or nothing.
std::optional<std::string> useTimeZone(const TimeZoneName& zone) {
  if (zone.name.empty()) return environmentTimeZoneProblem();
  if (std::optional<std::string> problem = timeZoneProblem(zone.name.c_str(), std::getenv("TZDIR"), zone.source)) {
    return problem;
  }
  ::setenv("TZ", zone.name.c_str(), 1);
  ::tzset();
  return std::nullopt;
}

}  // namespace

std::optional<ClockReading> readSystemClock(bool localDate, std::string& problem) {
  if (localDate) {
    if (std::optional<std::string> zone = environmentTimeZoneProblem()) {
      problem = "the local date needs the time zone, but " + *zone;
      return std::nullopt;
    }
  }
  const std::time_t seconds = std::time(nullptr);
  std::tm local{};
  ClockReading clock;
  if (seconds == static_cast<std::time_t>(-1) || (localDate && !::localtime_r(&seconds, &local))) return clock;
  // UTC from the count of seconds itself: the C library's gmtime_r would
  // load the zone of TZ too.
  const auto count = static_cast<std::int64_t>(seconds);
  const std::int64_t utcDay = kUnixEpochDay + (count >= 0 ? count / 86400 : -((86399 - count) / 86400));
  const double secondOfDay = static_cast<double>(count - (utcDay - kUnixEpochDay) * 86400);
  const CivilDate utc = civilFromDays(utcDay);
  clock.now = instantOfClockUtc(static_cast<int>(utc.year), utc.month, utc.day, secondOfDay);
  if (localDate) clock.localDate = daysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return clock;
}

std::optional<UtDays> universalOfLocal(LocalDays local, const TimeZoneName& named, std::string& problem) {
  if (std::optional<std::string> zone = useTimeZone(named)) {
    problem = "the local time needs the time zone, but " + *zone;
    return std::nullopt;
  }
  // The whole seconds of the date as written (a date of the command line has no fraction of one).
  const double seconds = std::round(local.days * 86400.0);
  if (!(std::fabs(seconds) < 1e15)) {
    problem = "the date is beyond the time zone's reach";
    return std::nullopt;
  }
  const auto total = static_cast<std::int64_t>(seconds);
  const std::int64_t day = total >= 0 ? total / 86400 : -((86399 - total) / 86400);
  const std::int64_t secondOfDay = total - day * 86400;
  const CivilDate date = civilFromDays(day);
  std::tm clock{};
  clock.tm_year = static_cast<int>(date.year - 1900);
  clock.tm_mon = date.month - 1;
  clock.tm_mday = date.day;
  clock.tm_hour = static_cast<int>(secondOfDay / 3600);
  clock.tm_min = static_cast<int>(secondOfDay / 60 % 60);
  clock.tm_sec = static_cast<int>(secondOfDay % 60);
  clock.tm_isdst = -1;  // the zone's rule says whether summer time holds
  errno = 0;
  const std::time_t unix = std::mktime(&clock);
  if (unix == static_cast<std::time_t>(-1) && errno != 0) {
    problem = std::string("the time zone cannot place it: ") + std::strerror(errno);
    return std::nullopt;
  }
  return UtDays(static_cast<double>(kUnixEpochDay) + static_cast<double>(unix) / 86400.0);
}

std::string localZoneName(const TimeZoneName& zone) {
  if (!zone.name.empty()) return zone.name;
  const char* tz = std::getenv("TZ");
  return tz && *tz != '\0' ? tz : "the system's time zone";
}

std::optional<ZoneOffset> systemZoneAt(std::int64_t unixSeconds) {
  const auto t = static_cast<std::time_t>(unixSeconds);
  std::tm local{};
  if (::localtime_r(&t, &local) == nullptr) return std::nullopt;
  return ZoneOffset{static_cast<std::int64_t>(local.tm_gmtoff), local.tm_zone ? local.tm_zone : ""};
}

int runTextCommand(std::string_view text, std::ostream& diagnostics) {
  Channel out;
  out.fd = STDOUT_FILENO;
  printString(out, text);
  if (flushChannel(out) || out.error == EPIPE) return 0;  // a reader that stops early
  return fail(diagnostics, "cannot write standard output", out.error);
}

namespace {

// What the command asks of its table, with the site it resolved to; local
// dates from the C library's zone of TZ.
TableSettings tableSettings(const TableCommand& command, const std::optional<Site>& site, const Progress& progress) {
  TableSettings settings;
  settings.csv = command.csv;
  settings.engine = command.engine;
  settings.motion = command.motion;
  settings.magnitude = command.magnitude;
  settings.site = site;
  settings.visible = command.visible;
  settings.columns = command.columns;
  if (command.localTime) {
    settings.localZone = systemZoneAt;
    settings.localZoneName = localZoneName(command.timeZone);
  }
  settings.progress = progress;
  return settings;
}

}  // namespace

bool writeTable(Channel& out, const TableCommand& command, const CometRecord& comet,
                std::string_view elementsFile, const std::optional<Site>& site, TableNotes* notes,
                const Progress& progress) {
  return writeEphemeris(out, comet, printableText(elementsFile), command.range,
                        tableSettings(command, site, progress), nullptr, notes);
}

int updateDataFiles(const UpdateCommand& command, const UpdateSources& sources, std::ostream& out,
                    std::ostream& diagnostics, std::ostream* progress) {
  std::string error;
  if (!makeFolders(sources.folder, error)) {
    diagnostics << "cometpos: cannot update: " << printableText(error) << '\n';
    return 1;
  }
  const std::string folder = sources.folder.back() == '/' ? sources.folder : sources.folder + "/";
  // What an earlier run killed in its transfer left behind.
  for (const char* name : {kElementFileName, kObservatoryCodesFileName}) removeStaleTemporaryFiles(folder + name);
  std::size_t comets = 0, codes = 0;
  const ContentCheck elementCheck = [&comets](std::string_view text) {
    const ElementFileCheck check = checkElementFile(text);
    comets = check.comets;
    return check.problem;
  };
  const ContentCheck codesCheck = [&codes](std::string_view text) {
    const ObservatoryListCheck check = checkObservatoryList(text);
    codes = check.codes;
    return check.problem;
  };
  bool done = updateFile(sources.elementsUrl, folder + kElementFileName, command, elementCheck,
                         comets, "comets", out, diagnostics, progress);
  done = updateFile(sources.observatoryCodesUrl, folder + kObservatoryCodesFileName, command,
                    codesCheck, codes, "codes", out, diagnostics, progress) && done;
  out.flush();
  if (!out) {
    diagnostics << "cometpos: cannot write standard output\n";
    return 1;
  }
  return done ? 0 : 1;
}

int runUpdateCommand(const UpdateCommand& command, std::ostream& diagnostics) {
  const std::optional<std::string> folder = environmentDataFolder();
  if (!folder) {
    diagnostics << "cometpos: cannot update: no data folder (neither XDG_DATA_HOME nor HOME is "
                   "an absolute path)\n";
    return 1;
  }
  if (!standardChannelsOpen()) return fail(diagnostics, "cannot write standard output", EBADF);
  if (command.stars) {
    if (environmentTimeZoneProblem()) ::setenv("TZ", "UTC0", 1);
    std::ostream* progress = ::isatty(STDERR_FILENO) == 1 ? &diagnostics : nullptr;
    const StarSources stars{command.starsUrl.empty() ? kTycho2Url : command.starsUrl, command.starsPath, *folder,
                            tycho::kTycho2StarCount};
    return updateStars(command, stars, std::cout, diagnostics, progress);
  }
  const UpdateSources sources{command.elementsUrl.empty() ? kElementsUrl : command.elementsUrl,
                              command.observatoryCodesUrl.empty() ? kObservatoryCodesUrl : command.observatoryCodesUrl,
                              *folder};
  // libcurl writes the date of a conditional request with gmtime_r, which
  // makes the C library load the zone of TZ; UTC's figures do not depend on
  // it, so a zone it cannot load (a FIFO would never answer) gives way to UT.
  if (environmentTimeZoneProblem()) ::setenv("TZ", "UTC0", 1);
  std::ostream* progress = ::isatty(STDERR_FILENO) == 1 ? &diagnostics : nullptr;
  return updateDataFiles(command, sources, std::cout, diagnostics, progress);
}

bool writeTable(Channel& out, const TableCommand& command, const CometRecord& comet,
                std::string_view elementsFile, const std::optional<Site>& site, TablePictures& pictures,
                TableNotes* notes, const ChartStarSource& stars, const Progress& progress) {
  pictures = {};
  const PictureSettings& asked = command.pictures;
  if (asked.chartFile.empty() && asked.plotFile.empty() && !command.approaches) {
    return writeTable(out, command, comet, elementsFile, site, notes, progress);
  }
  std::vector<EphemerisRow> rows;
  rows.reserve(static_cast<std::size_t>(ephemerisRows(command.range)));
  // --approaches lists them in place of the table.
  TableSettings settings = tableSettings(command, site, progress);
  settings.text = !command.approaches;
  if (!writeEphemeris(out, comet, printableText(elementsFile), command.range, settings, &rows, notes)) return false;
  const std::vector<approach::CloseApproach> approaches = tableApproaches(command, comet, site, rows);
  if (command.approaches && !writeTableApproaches(out, command, comet, elementsFile, site, approaches)) return false;
  if (!asked.chartFile.empty()) pictures.chart = tableChartSvg(command, comet, elementsFile, rows, approaches, stars);
  if (!asked.plotFile.empty()) pictures.plot = tablePlotSvg(command, comet, elementsFile, rows, site);
  return true;
}

std::string observatoryCodesPath(const SiteRequest& request) {
  if (!request.observatoryCodesFile.empty()) return request.observatoryCodesFile;
  const std::optional<std::string> found = locateDataFile(kObservatoryCodesFileName, environmentDataFolder());
  return found ? *found : kObservatoryCodesFileName;
}

std::optional<Site> resolveSite(const SiteRequest& request, std::ostream& diagnostics, int& status) {
  status = 0;
  if (const auto* site = std::get_if<Site>(&request.given)) return *site;
  const std::string& code = std::get<ObservatoryCode>(request.given).code;
  const std::string path = observatoryCodesPath(request);
  const std::string shownPath = printableText(path);
  std::string text, error;
  status = 1;
  if (!readRegularFile(path, kMaxObservatoryText, text, error)) {
    diagnostics << "cometpos: cannot read " << shownPath << ": " << error
                << " (" << request.source << " " << code << " needs the list of observatory codes, --obscodes FILE)\n";
    return std::nullopt;
  }
  const ObservatoryList list = parseObservatoryCodes(text);
  if (!list.error.empty()) {
    diagnostics << "cometpos: " << shownPath << ": " << list.error << '\n';
    return std::nullopt;
  }
  ObservatoryLookup found = lookupObservatory(list, code);
  switch (found.status) {
    case ObservatoryStatus::found:
      status = 0;
      return std::move(found.site);
    case ObservatoryStatus::malformedLine:
      diagnostics << "cometpos: " << shownPath << ": " << found.message << '\n';
      return std::nullopt;
    case ObservatoryStatus::unknownCode:
    case ObservatoryStatus::noCoordinates:
      break;
  }
  status = 2;
  diagnostics << "cometpos: " << request.source << " " << code << ": " << found.message << " (" << shownPath
              << ")\n";
  return std::nullopt;
}

bool picturesReplaceNoInput(std::initializer_list<Picture> pictures, const SiteRequest* site,
                            const std::string& elements, std::ostream& diagnostics, const std::string& observations) {
  const auto refuse = [&diagnostics](const Picture& picture, const std::string& why) {
    diagnostics << "cometpos: " << picture.option << " '" << printableText(*picture.file) << "' " << why
                << ": nothing written\n";
    return false;
  };
  for (const Picture& picture : pictures) {
    if (picture.file->empty()) continue;
    if (const std::optional<std::string> problem = replacementProblem(*picture.file)) {
      return refuse(picture, printableText(*problem));
    }
  }
  struct Read {
    std::string path;
    const char* what;
  };
  std::vector<Read> read = {{elements, "the element file"}};
  if (!observations.empty()) read.push_back({observations, "the observation file"});
  if (site && !site->observatoryCodesFile.empty()) {
    read.push_back({site->observatoryCodesFile, "the list of observatory codes"});
  }
  const std::optional<std::string> folder = environmentDataFolder();
  for (const auto& [name, what] : {std::pair{kObservatoryCodesFileName, "the list of observatory codes"},
                                   std::pair{kElementFileName, "the element file"}}) {
    read.push_back({name, what});
    if (folder) read.push_back({*folder + "/" + name, what});
  }
  if (folder) read.push_back({*folder + "/" + tycho::kReducedFileName, "the charts' stars of Tycho-2"});
  if (const std::optional<std::string> zone = timeZoneFile(std::getenv("TZ"), std::getenv("TZDIR"))) {
    read.push_back({*zone, "the time zone's file"});
  }
  for (const Picture& picture : pictures) {
    if (picture.file->empty()) continue;
    for (const Read& file : read) {
      if (sameFile(*picture.file, file.path)) return refuse(picture, std::string("is ") + file.what);
    }
    if (isRegularFileOnDescriptor(*picture.file, STDOUT_FILENO)) return refuse(picture, "is standard output");
  }
  for (const Picture* a = pictures.begin(); a != pictures.end(); ++a) {
    for (const Picture* b = a + 1; b != pictures.end(); ++b) {
      if (a->file->empty() || b->file->empty() || !sameFile(*a->file, *b->file)) continue;
      return refuse(*a, "and " + std::string(b->option) + " '" + printableText(*b->file) + "' are the same file");
    }
  }
  return true;
}

namespace {

// Each asked-for picture written whole (replaceFileAtomically); false, and
// the reason on `diagnostics`, at the first that fails.
bool writePictures(std::initializer_list<std::pair<const std::string*, const std::string*>> pictures,
                   std::ostream& diagnostics) {
  for (const auto& [file, text] : pictures) {
    if (file->empty()) continue;
    std::string error;
    if (!replaceFileAtomically(*file, *text, error)) {
      diagnostics << "cometpos: " << printableText(error) << '\n';
      return false;
    }
  }
  return true;
}

// The records of an observation file; nothing, and the reason on
// `diagnostics`, when it cannot be read.
std::optional<icq::File> readObservations(const std::string& path, std::ostream& diagnostics) {
  std::string text, error;
  if (!readRegularFile(path, kLargestObservationFile, text, error)) {
    diagnostics << "cometpos: cannot read " << printableText(path) << ": " << error << '\n';
    return std::nullopt;
  }
  return icq::readRecords(text);
}

// The comets of the element file with at least kLeastListRecords selected
// records in the kListFitDays before the night: each one's law fitted on
// those records put in place of the file's (the comet moving as the list's
// comets do), and marked.
FittedMagnitudes fitListedComets(std::vector<MpcEntry>& elementFile, const icq::File& observations,
                                 FitMethods methods, const MotionSettings& motion, CivilDay night) {
  constexpr std::size_t kLeastListRecords = 10;
  constexpr double kListFitDays = 90.0;
  FittedMagnitudes fitted;
  fitted.fitted.assign(elementFile.size(), false);
  const UtDays from(night.days - kListFitDays), to(night.days + 1.0);
  for (std::size_t i = 0; i < elementFile.size(); ++i) {
    if (!elementFile[i].record) continue;
    CometRecord& comet = *elementFile[i].record;
    const std::optional<icq::CometDesignation> designation = icq::designationOfName(comet.name);
    if (!designation || brightness::selectedCount(observations, *designation, methods, from, to) < kLeastListRecords) {
      continue;
    }
    const std::optional<MagnitudeParameters> law = fittedMagnitude(comet, observations, methods, motion, from, to);
    if (!law) continue;
    comet.absoluteMagnitude = law->absolute;
    comet.slope = law->slope;
    fitted.fitted[i] = true;
    ++fitted.count;
  }
  return fitted;
}

}  // namespace

int runTableCommand(const TableCommand& command, std::ostream& diagnostics) {
  if (command.localTime) {
    if (const std::optional<std::string> problem = useTimeZone(command.timeZone)) {
      diagnostics << "cometpos: " << (command.timeZone.name.empty() ? "--local-time: " : "") << *problem << '\n';
      return 2;
    }
  }
  if (command.exported && !exportEpochIsKnown(*command.exported, diagnostics)) return 2;
  int status = 0;
  std::string used;
  std::optional<Site> site;
  if (command.site) {
    site = resolveSite(*command.site, diagnostics, status);
    if (!site) return status;
  }
  const std::optional<std::string> elements = readElementFile(command.comet, diagnostics, status, used);
  if (!elements) return status;
  const std::optional<MpcSearch> found = searchElementFile(*elements, command.comet, used, diagnostics, status);
  if (!found) return status;
  const std::optional<CometRecord> comet = found->comet;
  // With --observations: m1 from the fitted law (--magnitude fit), the
  // estimates on the brightness graph (--plot).
  TableCommand table = command;
  if (!command.observationsFile.empty()) {
    const std::optional<icq::File> observations = readObservations(command.observationsFile, diagnostics);
    if (!observations) return 1;
    if (command.magnitudeFit) {
      table.magnitude = fittedMagnitude(*comet, *observations, command.methods, command.motion);
      if (!table.magnitude) {
        diagnostics << "cometpos: " << printableText(command.observationsFile) << ": too few records of "
                    << printableText(comet->name) << " for a fit\n";
        return 1;
      }
    }
    if (!command.pictures.plotFile.empty()) {
      table.pictures.observations = graphObservations(*comet, *observations, command.methods, command.motion);
    }
  }
  const PictureSettings& asked = command.pictures;
  const std::string noExport;
  const std::string& exportFile = command.exported ? command.exported->outputFile : noExport;
  if (!picturesReplaceNoInput({{"--chart", &asked.chartFile}, {"--plot", &asked.plotFile}, {"--output", &exportFile}},
                              command.site ? &*command.site : nullptr, used, diagnostics, command.observationsFile)) {
    return 2;
  }
  if (!standardChannelsOpen()) return fail(diagnostics, "cannot write standard output", EBADF);
  // The table is the record: standard output only, no printer copy. A
  // reader that stops early (head) ends it quietly.
  Channel out;
  out.fd = STDOUT_FILENO;
  TablePictures pictures;
  TableNotes notes;
  ChartStars stars;
  if (!asked.chartFile.empty()) {
    loadChartStars(environmentDataFolder(), stars);
    if (!stars.source.note.empty()) diagnostics << "cometpos: --chart: " << stars.source.note << '\n';
  }
  bool written = false;
  {
    ProgressLine progress(progressTerminal(), "rows");
    if (::isatty(STDOUT_FILENO) == 1) out.flushedFirst = progress.wipedFirst();  // the rows begin on a clean line
    written = writeTable(out, table, *comet, used, site, pictures, &notes, stars.source, progress.progress());
    if (written) written = flushChannel(out);
    out.flushedFirst = nullptr;
  }
  if (!notes.farFromEpoch.empty()) diagnostics << "cometpos: " << notes.farFromEpoch << '\n';
  if (!notes.noPlace.empty()) diagnostics << "cometpos: " << notes.noPlace << '\n';
  if (!written) {
    if (out.error != EPIPE) return fail(diagnostics, "cannot write standard output", out.error);
    if (command.pictures.chartFile.empty() && command.pictures.plotFile.empty()) return 0;
    // The pictures hold the whole table or nothing.
    diagnostics << "cometpos: standard output was closed before the table was complete: no picture written\n";
    return 1;
  }
  // The comet's elements beside the table (--export), once it is complete.
  std::string exported;
  if (command.exported) {
    Channel file;
    std::vector<std::string> exportNotes;
    writeExport(file, *command.exported, readMpcFile(*elements), found->lineNumber, printableText(used), exportNotes);
    for (const std::string& note : exportNotes) diagnostics << "cometpos: " << printableText(note) << '\n';
    exported = std::move(file.pending);
  }
  return writePictures({{&asked.chartFile, &pictures.chart}, {&asked.plotFile, &pictures.plot},
                        {&exportFile, &exported}}, diagnostics) ? 0 : 1;
}

std::string nightsFarFromEpoch(const NightCommand& command, const CometRecord& comet) {
  const TtDays firstTt(command.date.days);
  const TtDays lastTt = TtDays(command.lastDate.value_or(command.date).days) + 1.0;
  const std::optional<double> gap = precise::farFromEpochDays(precise::osculationEpochTt(comet), firstTt, lastTt);
  return gap ? precise::farFromEpochText(*gap, comet.epoch) : std::string();
}

std::string farFromEpochNote(const NightCommand& command, const CometRecord* comet,
                             const std::vector<MpcEntry>& elementFile) {
  const TtDays firstTt(command.date.days);
  const TtDays lastTt = TtDays(command.lastDate.value_or(command.date).days) + 1.0;
  if (comet) {
    const std::string gap = nightsFarFromEpoch(command, *comet);
    return gap.empty() ? gap : "cometpos: " + gap + "\n";
  }
  int far = 0;
  for (const MpcEntry& entry : elementFile) {
    if (!entry.record || !entry.record->absoluteMagnitude || !entry.record->slope) continue;
    far += precise::farFromEpochDays(precise::osculationEpochTt(*entry.record), firstTt, lastTt) ? 1 : 0;
  }
  if (far == 0) return {};
  return "cometpos: " + std::to_string(far) + (far == 1 ? " comet's elements have" : " comets' elements have") +
         " their epoch more than a year from " + (command.lastDate ? "the nights" : "the night") +
         ": their places' errors grow with the gap\n";
}

int runNightCommand(const NightCommand& command, std::ostream& diagnostics) {
  if (command.localTime) {
    if (const std::optional<std::string> problem = useTimeZone(command.timeZone)) {
      diagnostics << "cometpos: " << (command.timeZone.name.empty() ? "--local-time: " : "") << *problem << '\n';
      return 2;
    }
  }
  int status = 0;
  const std::optional<Site> site = resolveSite(command.site, diagnostics, status);
  if (!site) return status;
  std::string used;
  std::optional<CometRecord> comet;
  std::vector<MpcEntry> elementFile;
  if (!command.comet.name.empty()) {
    comet = lookUpComet(command.comet, diagnostics, status, used);
    if (!comet) return status;
  } else {
    std::optional<std::string> elements = readElementFile(command.comet, diagnostics, status, used);
    if (!elements) return status;
    elementFile = readMpcFile(*elements);
    elements.reset();  // the lines are read: up to 64 MiB less while the list is made
    // The list is only as good as the file: one that is not an element file
    // says so; a few lines that are not comets are left out, and counted.
    const ElementFileCheck check = checkElementLines(elementFile, kLeastValidListPercent);
    if (check.problem) {
      diagnostics << "cometpos: " << printableText(used) << ": " << printableText(*check.problem) << '\n';
      return 1;
    }
    diagnostics << skippedLinesNote(check, used);
  }
  if (!picturesReplaceNoInput({{"--plot", &command.plotFile}}, &command.site, used, diagnostics,
                              command.observationsFile)) {
    return 2;
  }
  FittedMagnitudes fitted;
  if (command.magnitudeFit) {
    const std::optional<icq::File> observations = readObservations(command.observationsFile, diagnostics);
    if (!observations) return 1;
    if (comet) {
      const std::optional<MagnitudeParameters> law =
          fittedMagnitude(*comet, *observations, command.methods, command.motion);
      if (!law) {
        diagnostics << "cometpos: " << printableText(command.observationsFile) << ": too few records of "
                    << printableText(comet->name) << " for a fit\n";
        return 1;
      }
      comet->absoluteMagnitude = law->absolute;
      comet->slope = law->slope;
      fitted.law = law->fitted;
    } else {
      fitted = fitListedComets(elementFile, *observations, command.methods, command.motion, command.date);
    }
  }
  if (!standardChannelsOpen()) return fail(diagnostics, "cannot write standard output", EBADF);
  diagnostics << farFromEpochNote(command, comet ? &*comet : nullptr, elementFile);
  Channel out;
  out.fd = STDOUT_FILENO;
  std::string picture;
  NightRun run;
  bool written = false;
  {
    // A range's list counts its comets once for each stretch of nights: its share alone.
    ProgressLine progress(progressTerminal(), comet ? "nights" : command.lastDate ? "" : "comets");
    if (::isatty(STDOUT_FILENO) == 1) out.flushedFirst = progress.wipedFirst();  // the rows begin on a clean line
    run.progress = progress.progress();
    written = writeNight(out, command, *site, comet ? &*comet : nullptr, elementFile, &picture,
                         command.magnitudeFit ? &fitted : nullptr, &run);
    if (written) written = flushChannel(out);
    out.flushedFirst = nullptr;
  }
  if (!run.stopped.empty()) {
    diagnostics << "cometpos: " << run.stopped << '\n';
    return 1;
  }
  if (!written) {
    if (out.error != EPIPE) return fail(diagnostics, "cannot write standard output", out.error);
    if (command.plotFile.empty()) return 0;
    // The picture holds the whole night or nothing.
    diagnostics << "cometpos: standard output was closed before the night was complete: no picture written\n";
    return 1;
  }
  return writePictures({{&command.plotFile, &picture}}, diagnostics) ? 0 : 1;
}

int runFitCommand(const FitCommand& command, std::ostream& diagnostics) {
  int status = 0;
  std::string used;
  const std::optional<CometRecord> comet = lookUpComet(command.comet, diagnostics, status, used);
  if (!comet) return status;
  const std::optional<icq::File> read = readObservations(command.observationsFile, diagnostics);
  if (!read) return 1;
  const icq::File& observations = *read;
  const std::optional<icq::CometDesignation> designation = icq::designationOfName(comet->name);
  bool any = false;
  for (const icq::Record& record : observations.records) any = any || (designation && icq::namesComet(record.comet, *designation));
  if (!any) {
    diagnostics << "cometpos: " << printableText(command.observationsFile) << ": no record of "
                << printableText(comet->name) << '\n';
    return 1;
  }
  if (!picturesReplaceNoInput({{"--plot", &command.plotFile}}, nullptr, used, diagnostics, command.observationsFile)) {
    return 2;
  }
  if (!standardChannelsOpen()) return fail(diagnostics, "cannot write standard output", EBADF);
  Channel out;
  out.fd = STDOUT_FILENO;
  std::string picture;
  if (!writeFit(out, command, *comet, used, observations, &picture)) {
    if (out.error != EPIPE) return fail(diagnostics, "cannot write standard output", out.error);
    if (command.plotFile.empty()) return 0;
    diagnostics << "cometpos: standard output was closed before the fit was complete: no picture written\n";
    return 1;
  }
  return writePictures({{&command.plotFile, &picture}}, diagnostics) ? 0 : 1;
}

int runDialogueCommand(const DialogueCommand& command, std::ostream& diagnostics) {
  RunSettings settings;
  settings.typedEquinox = command.typedEquinox;
  settings.hyperbolas = command.hyperbolas;
  if (command.comet) {
    int status = 0;
    std::string used;
    settings.comet = lookUpComet(*command.comet, diagnostics, status, used);
    if (!settings.comet) return status;
    settings.elementsFile = printableText(used);
  }
  if (!standardChannelsOpen()) return fail(diagnostics, "cannot write standard output", EBADF);

  const int printerFd = ::open(kPrinterFile, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (printerFd < 0) return fail(diagnostics, std::string("cannot open ") + kPrinterFile, errno);

  Io io;
  io.keyboard.fd = STDIN_FILENO;
  io.console.fd = STDOUT_FILENO;
  io.printer.fd = printerFd;
  io.console.flushedFirst = &io.printer;  // the printer copy is written before the screen shows it
  io.consoleIsTerminal = ::isatty(STDOUT_FILENO) == 1;
  io.diagnostics = &diagnostics;

  const RunOutcome outcome = runProgram(io, settings);
  if (io.printer.error != 0) {
    ::close(printerFd);
    return fail(diagnostics, std::string("cannot write ") + kPrinterFile, io.printer.error);
  }
  if (::close(printerFd) != 0) return fail(diagnostics, std::string("cannot write ") + kPrinterFile, errno);
  if (io.console.error != 0) return fail(diagnostics, "cannot write standard output", io.console.error);
  if (outcome == RunOutcome::InputEnded) {
    diagnostics << "cometpos: the input ended before the dialogue was complete\n";
    return 1;
  }
  return 0;
}

}  // namespace cometpos

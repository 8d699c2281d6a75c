// The program's commands, each bound to the process's files: standard
// input and output, the printer file, the element file. Each gives the
// process's exit status and says on standard error why it failed.
#pragma once

#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "brightness/observation_fit.h"
#include "chart/brightness_graph.h"
#include "catalog/mpc_file.h"
#include "icq/icq_records.h"
#include "catalog/mpc_line.h"
#include "catalog/mpc_query.h"
#include "cli/options.h"
#include "sky/sky.h"
#include "observer/site.h"
#include "app/table_pictures.h"
#include "table/ephemeris.h"
#include "text/channel.h"
#include "text/progress.h"

namespace cometpos {

// The dialogue on the terminal and printer.txt (appended to).
int runDialogueCommand(const DialogueCommand& command, std::ostream& diagnostics);

// A table on standard output; no printer copy. The pictures it asks for
// (--chart, --plot) are each written whole to a temporary file beside the
// one named, then renamed over it, once the table is complete.
int runTableCommand(const TableCommand& command, std::ostream& diagnostics);

// The table the command asks for, of the comet its query found, seen from
// the site the command's site request resolved to (resolveSite), on `out`:
// what runTableCommand writes, here on any channel (one in memory for a
// test); `elementsFile` is the file the comet was read from, as the header
// names it. False when the channel fails.
// `notes` (when given) gets what the table says besides its rows
// (table/ephemeris.h), for standard error.
// `progress` hears of the rows computed.
bool writeTable(Channel& out, const TableCommand& command, const CometRecord& comet,
                std::string_view elementsFile, const std::optional<Site>& site = std::nullopt,
                TableNotes* notes = nullptr, const Progress& progress = {});
// The element file and the list of observatory codes in the data folder,
// downloaded from the Minor Planet Center (--update): one line a file on
// standard output, progress on standard error when it is a terminal.
int runUpdateCommand(const UpdateCommand& command, std::ostream& diagnostics);

// What --update fetches and where it writes: the product's are the Minor
// Planet Center's addresses and the data folder of the environment.
struct UpdateSources {
  std::string elementsUrl;
  std::string observatoryCodesUrl;
  std::string folder;  // made if missing; the files keep their usual names in it
};

// The work of --update on given sources: each file downloaded, checked and
// put in place (see fetchToFile); on `out` one line a file ("PATH: updated,
// N bytes, N comets" or "PATH: already up to date"), on `diagnostics` one line
// a failed file, naming it and what failed; `progress` nullptr for none.
// 0 when both files are in place, else 1 (a failed file keeps its old content).
int updateDataFiles(const UpdateCommand& command, const UpdateSources& sources, std::ostream& out,
                    std::ostream& diagnostics, std::ostream* progress);

// The system clock now, as the command line's dates ask it (a
// ClockSource): the instant of its UTC (timescale/utc.h: instantOfClockUtc,
// TT to the second); with `localDate` also the local calendar date
// (localtime_r), read only when the environment's TZ names a zone the
// system can load (timeZoneProblem), else nothing and the reason in
// `problem`.
std::optional<ClockReading> readSystemClock(bool localDate, std::string& problem);

// A local date and time of the command line (whole seconds) as UT days, in
// the zone of the environment's TZ
// through the C library (mktime; a time that summer time skips or repeats
// as mktime takes it): a LocalTimeSource. A zone named (--tz, COMETPOS_TZ)
// is made TZ first. Nothing, and the reason in `problem`, when the zone is
// none the system can load (timeZoneProblem).
std::optional<UtDays> universalOfLocal(LocalDays local, const TimeZoneName& zone, std::string& problem);

// The local zone's name as headers give it: the one named (--tz,
// COMETPOS_TZ), else TZ's value, else "the system's time zone".
std::string localZoneName(const TimeZoneName& zone);

// The zone of the environment's TZ at an instant, through the C library
// (localtime_r: tm_gmtoff and tm_zone), for a table's local dates: a
// LocalZone. Only once TZ is known to be loadable.
std::optional<ZoneOffset> systemZoneAt(std::int64_t unixSeconds);

// The SVG documents a table command asks for besides its table.
struct TablePictures {
  std::string chart;  // --chart: the finder chart; empty when not asked
  std::string plot;   // --plot: the brightness graph; empty when not asked
};

// writeTable, and the pictures the command asks for, drawn from the rows
// written (left empty when the channel fails).
// `stars`: the chart's stars (app/table_pictures.h), the built-in ones by default.
bool writeTable(Channel& out, const TableCommand& command, const CometRecord& comet,
                std::string_view elementsFile, const std::optional<Site>& site, TablePictures& pictures,
                TableNotes* notes = nullptr, const ChartStarSource& stars = {}, const Progress& progress = {});

// Where the list of observatory codes is read from: the request's
// --obscodes, else ObsCodes.html of the working directory, else the data
// folder's (where --update puts it).
std::string observatoryCodesPath(const SiteRequest& request);

// The site a request names: its coordinates, or its code looked up in the
// list of observatory codes (observatoryCodesPath). Nothing when it cannot
// be had, with one line on `diagnostics` and `status` 2 (a code not in the
// list, or one without a fixed site) or 1 (the list cannot be read, or the
// code's line in it is malformed: the file, the line number and why).
std::optional<Site> resolveSite(const SiteRequest& request, std::ostream& diagnostics, int& status);

// The text of the query's element file (its --elements, else CometEls.txt
// of the working directory, else the data folder's); nothing when it cannot
// be read, with the reason on `diagnostics` and `status` 1. `used` is the
// file read.
std::optional<std::string> readElementFile(const CometQuery& query, std::ostream& diagnostics, int& status,
                                           std::string& used);

// The search of the element file's text `used` for the comet the query
// names (findMpcComet), its note on `diagnostics`; nothing when it finds no
// comet to use, with the reason on `diagnostics` and `status` its exit
// status (searchStatus; 1 for a file that is no element file).
std::optional<MpcSearch> searchElementFile(const std::string& text, const CometQuery& query,
                                          const std::string& used, std::ostream& diagnostics, int& status);

// The comet the query names, from its element file (readElementFile,
// searchElementFile).
std::optional<CometRecord> lookUpComet(const CometQuery& query, std::ostream& diagnostics, int& status,
                                       std::string& used);

// A file a command is asked to write whole besides standard output (a
// picture of --chart or --plot, the export of --output): its option and its
// name (empty: not asked).
struct Picture {
  const char* option;
  const std::string* file;
};

// Whether the files can be written (replacementProblem) and leave alone
// every file the run reads or may read: the element file `elements`, a
// list of observatory codes that the site's --obscodes names, the
// observation file `observations` when one is named, the data files
// wherever the program looks for them (CometEls.txt and ObsCodes.html of
// the working directory and of the data folder, the data folder's Tycho-2
// stars, read by this run or not), the time zone's file (timeZoneFile of
// TZ), and the file standard output writes to; and are files of their own,
// whatever the names' spelling. Else false and one line on `diagnostics`
// ("cometpos: --plot 'x' is ...: nothing written"), to be said before
// anything is computed or written (exit status 2).
bool picturesReplaceNoInput(std::initializer_list<Picture> pictures, const SiteRequest* site,
                            const std::string& elements, std::ostream& diagnostics,
                            const std::string& observations = {});

// Points the mount of an INDI server at the comet (--goto), and follows it
// (--track): mount/pointing_session.h on the INDI client (mount/indi_link.h),
// the server of --indi, else of COMETPOS_INDI, else localhost:7624; with
// --track SIGINT and SIGTERM end the tracking. 1 with one line on
// `diagnostics` when the program was built without INDI.
int runMountCommand(const MountCommand& command, std::ostream& diagnostics);

// A whole text on standard output (--help, --version).
int runTextCommand(std::string_view text, std::ostream& diagnostics);

}  // namespace cometpos

namespace cometpos {

// The comet of the element file as the night's search takes it: its
// orbit prepared from its double-precision elements (precise/file_elements.h),
// moving as `motion` asks from the line's epoch (sky::cometBody).
sky::CometBody nightBody(const CometRecord& comet, const MotionSettings& motion = {});

// The header's and standard error's line when the command's nights lie more
// than a year from the comet's elements' epoch (precise::farFromEpochText,
// the nights taken from the evening of the first to the day after the
// last); empty when they are nearer.
std::string nightsFarFromEpoch(const NightCommand& command, const CometRecord& comet);

struct FittedMagnitudes;

// The lines under a comet's name in its night and its nights, newlines
// between them: which law its m1 comes from (the fitted one when given, else
// the element file's H and n; none without them), then nightsFarFromEpoch's
// line when the nights lie more than a year from the elements' epoch.
std::string cometNightNotes(const NightCommand& command, const CometRecord& comet,
                            const FittedMagnitudes* fitted = nullptr);

// The line on standard error ("cometpos: ...\n") when the nights lie more
// than a year from the comet's epoch (nightsFarFromEpoch); for the list
// (no comet) one line of how many of the file's comets with H and n have
// their epochs that far. Empty when none is.
std::string farFromEpochNote(const NightCommand& command, const CometRecord* comet,
                             const std::vector<MpcEntry>& elementFile);

// What the night command writes on `out`, in memory for a test: the night
// of the comet at the site (--night with --comet), or with no comet the
// comets of the element file, read whole (readMpcFile; its malformed lines
// left out), that the site can see in the night; with --to or --for the
// comet's record of each night, or the comets seen on any of them. With
// --plot and a `picture` to hold it, the picture too (left empty when the
// channel fails). False when the channel fails.
// With `fitted` (--magnitude fit), the comet's and the list's m1 are those
// already put in the records, the header names the law and the list marks
// them (FittedMagnitudes, below). `run` (when given) passes the lists their
// progress and gets why a list stopped before it was written (`stopped`;
// then nothing is written).
struct NightRun {
  Progress progress;
  std::string stopped;
};
bool writeNight(Channel& out, const NightCommand& command, const Site& site, const CometRecord* comet,
                const std::vector<MpcEntry>& elementFile, std::string* picture,
                const FittedMagnitudes* fitted = nullptr, NightRun* run = nullptr);

// writeNight of a comet, and of the element file, without a picture.
bool writeCometNight(Channel& out, const NightCommand& command, const Site& site, const CometRecord& comet);
bool writeNightList(Channel& out, const NightCommand& command, const Site& site,
                    const std::vector<MpcEntry>& elementFile);

}  // namespace cometpos

namespace cometpos {

// The night on standard output, at the site the command's request resolves
// to: the comet's, or the element file's list (writeNight); its picture
// (--plot) written whole to a temporary file beside the one named, then
// renamed over it, once the text is complete.
int runNightCommand(const NightCommand& command, std::ostream& diagnostics);

// What the export command writes (--export): the head of its format
// (exportHead) and the record of the comet the command's query found, or
// of every comet of the element file's entries (read whole, its malformed
// lines left out; a comet the file repeats once, its line of the latest
// epoch), in the file's order; `elementsFile` is the file read, as the head
// names it. A comet that cannot be exported is left out, and `notes` gets a
// line saying how many and why. False when the channel fails.
bool writeExport(Channel& out, const ExportCommand& command, const std::vector<MpcEntry>& entries,
                 std::optional<int> cometLine, std::string_view elementsFile, std::vector<std::string>& notes);

// Whether the export's epoch lies within the planets' years when the
// comets are integrated to it; else false and one line on `diagnostics`.
bool exportEpochIsKnown(const ExportCommand& command, std::ostream& diagnostics);

// The export on standard output, or written whole to a temporary file
// beside --output's and renamed over it; never over the element file.
int runExportCommand(const ExportCommand& command, std::ostream& diagnostics);

}  // namespace cometpos

namespace cometpos {

// The light curve of a fit (--fit --plot): the reduced magnitude against
// log10 r, or with `againstTime` against the date; an SVG document.
std::string lightCurveSvg(const brightness::ObservationFit& fit, const icq::File& observations,
                          const CometRecord& comet, bool againstTime);

// What --fit writes on `out`, in memory for a test: the fit of the comet's
// records of `observations` (the report, --csv or --residuals), and with
// --plot and a `picture` to hold it the light curve. False when the
// channel fails.
bool writeFit(Channel& out, const FitCommand& command, const CometRecord& comet, std::string_view elementsFile,
              const icq::File& observations, std::string* picture);

// The law of one segment fitted to the comet's records of `observations`
// (fitObservations with the methods and, when given, the dates), as a
// table's or a night's m1 takes it: H, n and the words naming it (how many
// estimates of how many observers over which dates). Nothing when no law
// could be fitted.
std::optional<MagnitudeParameters> fittedMagnitude(const CometRecord& comet, const icq::File& observations,
                                                   FitMethods methods, const MotionSettings& motion,
                                                   std::optional<UtDays> from = std::nullopt,
                                                   std::optional<UtDays> to = std::nullopt);

// The comet's estimates a brightness graph shows: those the fit used or
// rejected and the upper limits, each at its instant and with its status
// (the fit of fittedMagnitude's records).
std::vector<GraphObservation> graphObservations(const CometRecord& comet, const icq::File& observations,
                                                FitMethods methods, const MotionSettings& motion);

// The comets of the element file (or of a night's list) whose m1 the law
// fitted to observations gives (--magnitude fit): each one's law put in
// place of the file's H and n, and what the list marks.
struct FittedMagnitudes {
  std::string law;            // one comet's: the fitted law's words, for its header
  std::vector<bool> fitted;   // the list's: one an entry of the element file, true where fitted
  std::size_t count = 0;      // how many were fitted
};

// --fit on standard output: the element file's comet, the observation file
// read (ICQ records), the fit; the picture (--plot) written whole once the
// text is complete. 1 when the file holds no record of the comet.
int runFitCommand(const FitCommand& command, std::ostream& diagnostics);

}  // namespace cometpos

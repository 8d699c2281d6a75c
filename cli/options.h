// The command line: which command it asks for, with that command's settings.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "calendar/civil_date.h"
#include "calendar/date_text.h"
#include "classic/orbit/orbit_types.h"
#include "observer/site.h"
#include "requests/chart_request.h"
#include "requests/export_request.h"
#include "requests/fit_request.h"
#include "requests/motion_settings.h"
#include "requests/night_settings.h"
#include "requests/table_request.h"
#include "table/table_columns.h"

namespace cometpos {

// A comet asked for by name from an element file.
struct CometQuery {
  std::string name;                        // --comet NAME
  std::string elementsFile = "CometEls.txt";  // --elements FILE
  bool elementsNamed = false;  // --elements given: that file; else searched for by name
};

// The classic dialogue: elements typed (or read for --comet), then dates.
struct DialogueCommand {
  Equinox typedEquinox = Equinox::B1950;                     // --equinox
  HyperbolaPolicy hyperbolas = HyperbolaPolicy::OutOfRange;  // --hyperbolic, implied by --comet
  std::optional<CometQuery> comet;
};

// Pictures drawn from a table's rows, each written whole to its own file.
struct PictureSettings {
  std::string chartFile;           // --chart FILE: the finder chart (SVG); empty for none
  std::string plotFile;            // --plot FILE: the brightness graph (SVG); empty for none
  std::optional<double> fieldDeg;  // --field DEG, 0.5 to 120: the chart's width; fitted when absent
  std::optional<double> starMag;   // --chart-mag MAG, -2 to 12: the faintest stars drawn; by the field when absent
  std::optional<double> dsoMag;    // --dso-mag MAG, -2 to 15: the faintest deep-sky objects; by the field when absent
  std::optional<FieldOfView> fov;          // --fov ARCMIN or WxH: drawn at the chart's centre
  ChartView view = ChartView::normal;  // --view normal|mirrored|inverted
  // The estimates of --observations the brightness graph shows (filled in
  // by the program once the file is read and fitted).
  std::vector<GraphObservation> observations = {};
};

// The close approaches a table lists instead of its rows (--approaches):
// the deep-sky objects brighter than dsoMag and the stars brighter than
// starMag that the comet passes within withinArcmin.
struct ApproachSettings {
  double withinArcmin = 60;  // --within ARCMIN, 0.1 to 600
  double dsoMag = 12;        // --dso-mag MAG (12 when not given)
  double starMag = 6;        // the stars: brighter than 6
};

// The most rows a table with a picture may have (each row is a vertex of
// the pictures' curves: this keeps a file well below 1.5 MB).
inline constexpr std::int64_t kMaxPictureRows = 20000;

// The most rows a table with --approaches may have (its places are kept
// while the approaches are looked for).
inline constexpr std::int64_t kMaxApproachRows = 200000;

// The observer's site as the command line gives it (--site, or the
// environment's COMETPOS_SITE when --site is not given): coordinates, or an
// observatory code still to be looked up in the list of codes (app/).
struct SiteRequest {
  std::variant<Site, ObservatoryCode> given;
  std::string source = "--site";     // "--site" or "COMETPOS_SITE", for messages
  std::string observatoryCodesFile;  // --obscodes FILE; empty: the usual place
};

// A comet's elements, or every comet's of the element file, for other
// programs (--export FORMAT): osculating at --at's 0h TT, on standard output
// or written whole to --output FILE; or, with a table, its comet's
// elements (at the table's first date by default) to --output FILE.
struct ExportCommand {
  CometQuery comet;            // the comet (--comet); an empty name: every comet of the file
  ExportFormat format = ExportFormat::mpc;
  TtDays epoch;                // --at DATE (default today): its 0h TT
  std::string outputFile;      // --output FILE; empty: standard output
  MotionSettings motion;  // --two-body: the file's elements unchanged; --nongrav (with --comet)
};

// A table of dates on standard output (--comet with --from and --to, or
// --from and --for).
struct TableCommand {
  CometQuery comet;
  // Days from 2000 January 1, 0h on the range's scale (tableTimeScale: TT;
  // UT with a site, also with --local-time; or as --ut, --tt choose).
  EphemerisRange range;
  bool csv = false;
  TableEngine engine = TableEngine::Precise;     // --classic: the dialogue's figures
  std::optional<MagnitudeParameters> magnitude;  // --magnitude H,N in place of the file's
  PictureSettings pictures;                      // --chart, --plot, --field, --chart-mag, --dso-mag, --fov, --view
  std::optional<ApproachSettings> approaches;    // --approaches (--within, --dso-mag): instead of the rows
  std::optional<SiteRequest> site;               // the place seen from the site, alt/az
  std::optional<VisibleRows> visible;            // --visible (--min-alt, --sun-below): only rows it can be seen
  std::optional<ColumnChoice> columns;           // --columns: the precise table's columns; none: the default ones
  bool localTime = false;                        // --local-time or --tz (with a site): dates in the local zone
  MotionSettings motion = {};               // --two-body, --nongrav (the precise engine's)
  bool magnitudeFit = false;                     // --magnitude fit: m1 from the law fitted to observationsFile
  std::string observationsFile = {};             // --observations FILE (ICQ records)
  FitMethods methods = FitMethods::visual;  // --methods
  TimeZoneName timeZone = {};                    // --tz, else COMETPOS_TZ; an empty name: TZ's
  std::optional<ExportCommand> exported = {};    // --export with --output: the comet's elements too
};

// Downloads the element file and the list of observatory codes into the
// data folder (--update).
struct UpdateCommand {
  long transferTimeoutSeconds = 120;  // --timeout SECONDS, for each file's whole transfer
  std::string elementsUrl;            // --elements-url URL (a mirror); empty: the MPC's
  std::string observatoryCodesUrl;    // --obscodes-url URL; empty: the MPC's
  // --update stars: instead of those two, the Tycho-2 main catalogue,
  // downloaded (or read from starsPath) and reduced into the data folder.
  bool stars = false;
  std::string starsUrl;   // --stars-url URL: the folder of tyc2.dat.00.gz ...; empty: the CDS's
  std::string starsPath;  // --stars FILE|DIR: a local copy instead of a download; empty: none
};

// The night of a comet at a site, or with no comet the comets of the night
// (--night DATE); with --to or --for, nights one after another.
struct NightCommand {
  CometQuery comet;            // the comet (--comet); an empty name asks for the list
  SiteRequest site;            // --site or COMETPOS_SITE, required
  CivilDay date;               // the date whose evening begins the night
  NightSettings night;  // --min-alt, --sun-below
  TonightSettings list; // --brightest, --min-window
  bool csv = false;
  bool localTime = false;      // --local-time or --tz: times in the local zone
  TimeZoneName timeZone;       // --tz, else COMETPOS_TZ; an empty name: TZ's
  // --to DATE, or --for DAYS: a record a night for the nights of the dates
  // from `date` to this one (both included, at most kMaxNights).
  std::optional<CivilDay> lastDate;
  std::string plotFile;        // --plot FILE.svg: the night's picture, or the nights'; empty for none
  MotionSettings motion;  // --two-body, --nongrav (with --comet)
  // --magnitude fit: m1 from the law fitted to observationsFile (the
  // comet's records; in the list each comet's of the 90 days before the
  // night, when at least 10).
  bool magnitudeFit = false;
  std::string observationsFile;
  FitMethods methods = FitMethods::visual;
};

// A comet's magnitude law fitted to observers' estimates (--fit, with
// --comet and --observations): a report, a CSV row a segment, or one a
// record (--residuals); the light curve with --plot.
struct FitCommand {
  CometQuery comet;
  std::string observationsFile;  // --observations FILE: ICQ records
  FitRequest fit;    // --methods, --fit-split, --fit-from, --fit-to, --observer-offsets
  bool csv = false;
  bool residuals = false;        // --residuals: one CSV row a record instead
  std::string plotFile;          // --plot FILE.svg: the light curve; empty for none
  bool plotTime = false;         // --plot-time: against the date, not log10 r
  MotionSettings motion;    // --two-body, --nongrav
};

// An INDI server's address (--indi HOST[:PORT], or COMETPOS_INDI).
struct IndiServer {
  std::string host = "localhost";
  int port = 7624;
};

// Points a telescope at a comet through an INDI server (--goto), and
// follows it (--track). Defaults are the options'.
struct MountCommand {
  CometQuery comet;
  std::optional<SiteRequest> site;  // --site; none: the mount's own
  IndiServer server;                // --indi
  bool serverGiven = false;         // --indi given: else COMETPOS_INDI, else the default
  std::string device;               // --mount NAME; empty: the first telescope of the server
  bool unpark = false;              // --unpark
  bool dryRun = false;              // --dry-run: nothing sent
  bool track = false;               // --track
  double minAltitudeDeg = 10.0;     // --min-alt
  double sunKeepoutDeg = 15.0;      // --sun-keepout
  long slewTimeoutSeconds = 120;    // --timeout: the slew's limit
  double recenterArcsec = 20.0;     // --recenter
  double recenterEveryMinutes = 10.0;  // --recenter-every
  std::optional<double> forSeconds;    // --for with --track; none: until the comet sets or a signal
  MotionSettings motion;          // --two-body, --nongrav
};

struct HelpCommand {};
struct VersionCommand {};

// A command line that asks for nothing the program does: one line saying
// what is wrong, without "cometpos: ".
struct UsageError {
  std::string message;
};

using Command =
    std::variant<DialogueCommand, TableCommand, HelpCommand, VersionCommand, UsageError,
                 UpdateCommand, NightCommand, FitCommand, ExportCommand, MountCommand>;

// Reads the command line in the Unix way: "--opt value" and "--opt=value",
// a long option shortened to a beginning no other option shares (or that
// only longer names built on one option's name share: "--ele" is
// --elements), "-h"; the options end at "--" or at the first word that is
// none. Nothing is opened or touched; the dates "now", "today" and
// "tomorrow" are the clock's, which is asked only for them (a clock that
// gives no reading makes such a date a usage error with the clock's
// reason); --night takes "tonight" for "today". siteDefault is the
// environment's COMETPOS_SITE (nullptr when unset): the site of a table
// that has no --site; with a site the table's dates are UT, or with
// --local-time those of the local zone, turned to UT by `localTime`, which
// is asked only for them (none, or one that gives no answer, makes such a
// date a usage error with its reason); "now" and a date ending in Z are UT
// all the same. --ut and --tt choose the table's scale. The local zone is
// --tz, else zoneDefault, the environment's COMETPOS_TZ (nullptr when
// unset), else TZ's; --tz alone asks for local times as --local-time does.
Command parseArguments(int argc, char** argv, const ClockSource& clock, const char* siteDefault = nullptr,
                       const LocalTimeSource& localTime = {}, const char* zoneDefault = nullptr);

// The same with a clock read beforehand (tests).
inline Command parseArguments(int argc, char** argv, const ClockReading& clock, const char* siteDefault = nullptr,
                              const LocalTimeSource& localTime = {}, const char* zoneDefault = nullptr) {
  return parseArguments(argc, argv, ClockSource([clock](bool, std::string&) { return std::optional(clock); }),
                        siteDefault, localTime, zoneDefault);
}

// An INDI server's address: HOST, or HOST:PORT with PORT 1 to 65535 (7624
// when absent); the host a name or an IPv4 address (letters, digits, dots,
// hyphens, at most 253). Nothing for anything else.
std::optional<IndiServer> parseIndiServer(std::string_view text);

// The text of --help: the usage, each option of the table with its lines,
// the abbreviations and the exit status.
std::string helpText();

// What a shell completes an option's value with, besides its fixed choices.
enum class ValueCompletion {
  Nothing,
  FileName,
  ElementFile,      // a file name: the element file the comets are read from
  CodesFile,        // a file name: the list of observatory codes
  DateWord,         // "today", "tomorrow", "now"
  CometName,        // the names and designations of the element file in use
  ObservatoryCode,  // the codes of the list of observatory codes in use
};

// An option as a shell's completion sees it, from the table that --help
// and the parsing read.
struct ShellOption {
  std::string name;   // the long name, without "--"
  char letter = 0;    // also "-" and this letter, or 0
  bool takesValue = false;
  std::string valueName;             // the value as --help names it: "FILE.svg", "1950|2000"
  std::vector<std::string> choices;  // the fixed values it takes, or a date's words
  bool list = false;                 // the value is a comma-separated list of the choices
  ValueCompletion completes = ValueCompletion::Nothing;
  std::string word;  // of an option that takes no value, a word that may follow it ("stars"); empty for none
};

// Every option of the command line, in the order of the table.
std::vector<ShellOption> shellOptions();

// A pair of options refused together, or an option refused without one of
// some others, as the command line's table of conflicts has it: the
// options, the commands that refuse them, and the refusal's
// message (the line of --help's and the manual page's lists).
struct OptionConflict {
  std::vector<std::string> options;  // both of a pair; of a requirement the option, then the ones it needs (any)
  bool requirement = false;
  std::vector<std::string> commands;  // those that refuse it: "table", "night", "export", "fit", "goto", "update"
  std::string message;
};

// Every conflict and requirement, in the order they are checked.
std::vector<OptionConflict> optionConflicts();

// The conflicts' lines of --help (each at most 80 columns) and the manual
// page's list of them (roff), both from optionConflicts.
std::string conflictHelpLines();
std::string conflictManualLines();

}  // namespace cometpos

#include "cli/options.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <tuple>
#include <vector>

#include "cli/step_text.h"
#include "text/number_parse.h"
#include "text/printable.h"

namespace cometpos {

namespace {

// The commands of the command line, as bits of a set. When several are
// asked for, the highest bit wins: --help over --version over --update
// over --goto over --fit over --export over --night over a table; none
// asked for is the dialogue.
enum CommandBit : unsigned {
  kDialogue = 1u << 0,  // the classic dialogue, of typed elements or of --comet
  kTable = 1u << 1,     // --from and --to
  kNight = 1u << 2,     // --night
  kExport = 1u << 3,    // --export
  kFit = 1u << 4,       // --fit
  kMount = 1u << 5,     // --goto
  kUpdate = 1u << 6,    // --update
  kVersion = 1u << 7,   // --version
  kHelp = 1u << 8,      // --help
};

// The longest whole transfer --timeout allows: a day.
constexpr long kMaxTransferSeconds = 86400;

// The largest outgassing acceleration --nongrav takes, AU/day^2: a third of
// the Sun's pull at 1 AU, a thousand times the largest a comet has shown.
constexpr double kLargestNongrav = 1e-4;

// What the options give, each value read (and checked) as it comes; an
// option that takes no value is only given or not.
struct Given {
  Equinox equinox = Equinox::B1950;
  std::string comet;
  std::string elementsFile = CometQuery{}.elementsFile;
  std::string fromText, toText;  // read once the site is known: with one the dates are UT
  std::string forText;           // --for as given, for its messages
  double step = EphemerisRange{}.step;
  double forDays = 0.0;     // --for: the table's length, or the nights', days
  std::string columnsText;  // read once the site is known: its columns need one
  std::string siteText, obscodesFile;
  UpdateCommand update;
  std::optional<MagnitudeParameters> magnitude;
  PictureSettings pictures;
  std::optional<double> dsoMag;  // --dso-mag: the chart's and the approaches'
  ApproachSettings approaches;
  std::string nightText;    // as given: "today" read again in a zone named (--tz, COMETPOS_TZ)
  double nightDate = 0.0;  // days from 2000 January 1
  NightSettings night;
  TonightSettings list;
  Outgassing nongrav;
  std::string observationsFile;
  FitRequest fit;
  bool magnitudeFit = false;  // --magnitude fit
  std::string timeZone;  // --tz
  ExportFormat exportFormat = ExportFormat::mpc;
  double atDays = 0.0;     // --at: 0h TT of its date, days from 2000 January 1
  std::string outputFile;  // --output FILE
  MountCommand mount;  // --indi, --mount, --sun-keepout, --recenter, --recenter-every
};

// The clock, asked the first time a date names it and then kept: a
// reading with the local calendar date (for "today", "tomorrow") serves
// "now" as well; one made for "now" alone does not read the zone, and
// "today" after it asks again. `problem` keeps why it gave no reading.
class LazyClock {
 public:
  explicit LazyClock(const ClockSource& source) : source_(source) {}
  // The reading `text` needs (clockReadingFor), or nothing with `problem` set.
  std::optional<ClockReading> readingFor(std::string_view text) {
    const bool local = isWordInAnyCase(text, "today") || isWordInAnyCase(text, "tomorrow");
    if (!local && !isWordInAnyCase(text, "now")) return ClockReading{};
    if (reading_ && (haveLocal_ || !local)) return reading_;
    if (local && zone_) {
      // The instant alone, and the calendar date of the zone named.
      reading_ = clockReadingFor("now", source_, problem_);
      if (reading_ && !(reading_ = withZonesDate(*reading_))) return std::nullopt;
    } else {
      reading_ = clockReadingFor(text, source_, problem_);
    }
    haveLocal_ = local && reading_;
    return reading_;
  }
  const std::string& problem() const { return problem_; }
  // "today" and "tomorrow" from here on in the calendar of the zone named
  // (--tz, COMETPOS_TZ), through `localTime`, rather than the system's.
  void useZone(const TimeZoneName& zone, const LocalTimeSource& localTime) {
    if (zone.name.empty() || !localTime) return;
    zone_ = zone;
    localTime_ = &localTime;
    reading_.reset();
    haveLocal_ = false;
  }

 private:
  // The reading with the zone's calendar date: the day whose local
  // midnights hold the instant (a zone is within a day of UT).
  std::optional<ClockReading> withZonesDate(ClockReading reading) {
    const double now = daysOn(reading.now, TimeScale::ut1);
    for (double day = std::floor(now) - 1.0; day <= std::floor(now) + 1.0; ++day) {
      const std::optional<UtDays> start = (*localTime_)(LocalDays(day), *zone_, problem_);
      const std::optional<UtDays> end = start ? (*localTime_)(LocalDays(day + 1.0), *zone_, problem_) : std::nullopt;
      if (!end) {
        problem_ = "the local date needs the time zone, but " + problem_;
        return std::nullopt;
      }
      if (start->days <= now && now < end->days) {
        reading.localDate = static_cast<std::int64_t>(day);
        return reading;
      }
    }
    problem_ = "the time zone gives no local date of now";
    return std::nullopt;
  }

  const ClockSource& source_;
  std::optional<ClockReading> reading_;
  bool haveLocal_ = false;
  std::string problem_;
  std::optional<TimeZoneName> zone_;
  const LocalTimeSource* localTime_ = nullptr;
};

// A date of the command line (calendar/date_text.h); the clock asked only
// for a word of its own; with `universal` "now" is its UT. Nothing for a
// date that is none, or when the clock gives no reading (clock.problem()).
std::optional<double> dateOf(std::string_view text, LazyClock& clock, bool universal = false) {
  std::optional<ClockReading> reading = clock.readingFor(text);
  if (!reading) return std::nullopt;
  return parseDateText(text, *reading, universal ? TimeScale::ut1 : TimeScale::tt);
}

// The message on a date that could not be had: the clock's reason when it
// gave no reading, else what a date is.
std::string badDate(const LazyClock& clock, std::string_view option, std::string_view value,
                    const std::string& notADate) {
  if (clock.problem().empty()) return notADate;
  return std::string(option) + " '" + quotedUrl(value) + "': " + clock.problem();
}

// A number of an option within [low, high], or nothing.
std::optional<double> decimalWithin(std::string_view text, double low, double high) {
  const std::optional<double> value = parseDecimal(text);
  if (!value || !(*value >= low) || !(*value <= high)) return std::nullopt;
  return value;
}

// Where --update fetches a file from instead of the MPC: http or https only.
bool isWebAddress(std::string_view url) {
  const bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
  return web && url.size() <= 2000 && url.find_first_of(" \t\r\n") == std::string_view::npos;
}

// The `takes` of an option whose value is a date: the calendar's forms follow.
constexpr std::string_view kDateValue = "a date";
// The words a date may be besides its numbers (calendar/date_text.h), '|'
// between them, for the shells to complete.
constexpr std::string_view kDateWords = "today|tomorrow|now";
// And those of a night's date, which takes "tonight" too.
constexpr std::string_view kNightWords = "today|tonight|tomorrow|now";

// One option of the command line. Adding an option is adding its row here,
// reading what it gives in its command below (and naming it in that
// command's usage line of helpText).
struct OptionRow {
  std::string_view name = {};  // the long name, without "--"
  char letter = 0;         // also "-" and this letter (an option that takes no value), or 0
  std::string_view value = {};  // the value's name in --help; empty for an option that takes none
  // The values it takes when they are a fixed set, '|' between them
  // ("1950|2000"), or, with `list`, the items of a comma-separated list of
  // them; anything else is refused before `read` sees it. With no `value`
  // the choices are its name in --help. Shells complete them.
  std::string_view choices = {};
  bool list = false;
  // Of an option that takes no value, a word that may follow it ("--update
  // stars"), given to `read` when it does; empty for none.
  std::string_view word = {};
  ValueCompletion completes = ValueCompletion::Nothing;  // what else a shell completes the value with
  unsigned asks = 0;       // the command it asks for, or 0
  unsigned takenBy = 0;    // the commands that take it; another refuses it (kRefusals)
  std::string_view with = {};     // an option with which it is taken wherever that one is
  std::string_view without = {};  // an option with which it is refused
  // Keeps a good value; false for a bad one. An option that takes no value has
  // none, but for its `word`.
  bool (*read)(std::string_view value, Given& given, LazyClock& clock) = nullptr;
  // Or the number its value is, a decimal from low to high, kept there.
  double& (*number)(Given& given) = nullptr;
  double low = 0.0, high = 0.0;
  std::string_view empty = {};  // what an empty value lacks ("a name"), when it is refused as such
  std::string_view takes = {};  // what a good value is, for the message on a bad one
  // Its lines in --help, '\n' between them; a line "HEADING\tTEXT" has a
  // heading of its own. Empty: not listed (another option's lines tell).
  std::string_view help = {};
};

// The options, in the order of --help (but for the first two, listed last)
// and of the candidates of an ambiguous abbreviation.
constexpr OptionRow kRows[] = {
    {.name = "help", .letter = 'h', .asks = kHelp, .help = "this text"},
    {.name = "version", .asks = kVersion, .help = "the program's version"},
    {.name = "equinox", .choices = "1950|2000", .takenBy = kDialogue | kTable, .without = "comet",
     .read = [](std::string_view v, Given& g, LazyClock&) {
       g.equinox = v == "2000" ? Equinox::J2000 : Equinox::B1950;
       return true;
     },
     .takes = "1950 or 2000",
     .help = "the typed w, \u03A9, i refer to the ecliptic and equinox\n"
             "of 1950.0 (the default) or of J2000.0"},
    {.name = "hyperbolic", .takenBy = kDialogue | kTable, .help = "solve hyperbolic orbits far from perihelion too"},
    {.name = "comet", .value = "NAME", .completes = ValueCompletion::CometName,
     .takenBy = kDialogue | kTable | kNight | kExport | kFit | kMount,
     .read = [](std::string_view v, Given& g, LazyClock&) { return g.comet = v, true; },
     .empty = "a name",
     .help = "elements of NAME from the Minor Planet Center's one-line\n"
             "file (CometEls.txt); J2000.0, --hyperbolic. A name, a\n"
             "part of one comet's name, a designation with or without\n"
             "its blank or packed: \"12P\", \"Pons-Brooks\", \"C/2023A3\""},
    {.name = "elements", .value = "FILE", .completes = ValueCompletion::ElementFile, .takenBy = kNight | kExport,
     .with = "comet",
     .read = [](std::string_view v, Given& g, LazyClock&) { return g.elementsFile = v, true; },
     .empty = "a file name",
     .help = "that file (default CometEls.txt of the working\n"
             "directory, else of the data folder)"},
    {.name = "from", .value = "DATE", .completes = ValueCompletion::DateWord, .asks = kTable, .takenBy = kTable,
     .read = [](std::string_view v, Given& g, LazyClock&) { return g.fromText = v, true; },
     .takes = kDateValue,
     .help = "a table on standard output instead, from DATE (TT; UT\n"
             "with a site; --ut, --tt choose): YYYY-MM-DD, YYYY-M-D,\n"
             "YYYY-MM-DDTHH:MM[:SS] (or a blank for the T), today,\n"
             "tomorrow, now"},
    {.name = "to", .value = "DATE", .completes = ValueCompletion::DateWord, .asks = kTable, .takenBy = kTable | kNight,
     .read = [](std::string_view v, Given& g, LazyClock&) { return g.toText = v, true; },
     .takes = kDateValue,
     .help = "to DATE, included when a step ends on it, or its night"},
    // One row whatever command takes it, read as a step is; a table takes
    // its length, --night whole days of nights (lastNight below).
    {.name = "for", .value = "DURATION", .asks = kTable, .takenBy = kTable | kNight | kMount,
     .read = [](std::string_view v, Given& g, LazyClock&) {
       const std::optional<double> days = parseStepText(v);
       if (days) g.forDays = *days;
       g.forText = v;
       return days.has_value();
     },
     .takes = "a positive number with d (days, the default), h, m or s",
     .help = "or for DURATION from DATE: 8h, 90m; --night: whole days"},
    {.name = "step", .value = "STEP", .takenBy = kTable,
     .read = [](std::string_view v, Given& g, LazyClock&) {
       const std::optional<double> step = parseStepText(v);
       if (step) g.step = *step;
       return step.has_value();
     },
     .takes = "a positive number with d (days, the default), h, m or s",
     .help = "the step: a number with d (days, the default), h, m or\n"
             "s: 1, 0.5d, 1h, 10m, 30s"},
    {.name = "ut", .takenBy = kTable,
     .help = "the table's dates read and written in UT (with a site so)"},
    {.name = "tt", .takenBy = kTable,
     .help = "the table's dates read and written in TT (without so)"},
    {.name = "csv", .takenBy = kTable | kNight | kFit, .help = "the table as CSV"},
    {.name = "columns", .value = "LIST", .choices = kTableColumnChoices, .list = true, .takenBy = kTable,
     .read = [](std::string_view v, Given& g, LazyClock&) { return g.columnsText = v, true; },
     .help = "the columns after the date, in order: names below or\n"
             "beginnings only one has (ra_app, moon_sep), or all"},
    {.name = "classic", .takenBy = kTable, .help = "the dialogue's figures (no light time) in the table"},
    {.name = "two-body", .takenBy = kTable | kNight | kExport | kFit | kMount,
     .help = "two-body motion, not integrated under the planets"},
    {.name = "nongrav", .value = "A1,A2[,A3]", .takenBy = kTable | kNight | kExport | kFit | kMount,
     .read = [](std::string_view v, Given& g, LazyClock&) {
       // Two or three numbers between commas.
       double a[3] = {0.0, 0.0, 0.0};
       std::size_t count = 0;
       for (std::size_t begin = 0;;) {
         const std::size_t comma = v.find(',', begin);
         if (count == 3) return false;
         const std::optional<double> value =
             decimalWithin(v.substr(begin, comma - begin), -kLargestNongrav, kLargestNongrav);
         if (!value) return false;
         a[count++] = *value + 0.0;  // a typed -0 is 0, and the header says 0
         if (comma == std::string_view::npos) break;
         begin = comma + 1;
       }
       if (count < 2) return false;
       g.nongrav = {a[0], a[1], a[2]};
       return true;
     },
     .takes = "A1,A2 or A1,A2,A3 (AU/day\u00B2, each within \u00B11e-4)",
     .help = "outgassing A1, A2, A3 (AU/day\u00B2, as JPL prints them)"},
    {.name = "magnitude", .value = "H,N|fit", .takenBy = kTable | kNight,
     .read = [](std::string_view v, Given& g, LazyClock&) {
       if (v == "fit") return g.magnitudeFit = true, true;
       const std::size_t comma = v.find(',');
       const std::optional<float> h = parseNumber(v.substr(0, comma));
       const std::optional<float> n =
           comma == std::string_view::npos ? std::nullopt : parseNumber(v.substr(comma + 1));
       if (!h || !n || !(std::fabs(*h) <= 50.0f) || !(std::fabs(*n) <= 50.0f)) return false;
       g.magnitude = MagnitudeParameters{*h, *n};
       return true;
     },
     .takes = "H,N (absolute magnitude and slope, each within \u00B150) or fit",
     .help = "m1 from these H and n instead of the file's; fit: fitted\n"
             "to --observations (the lists: 10 estimates in 90 days)"},
    {.name = "chart", .value = "FILE.svg", .completes = ValueCompletion::FileName, .takenBy = kTable,
     .read = [](std::string_view v, Given& g, LazyClock&) { return g.pictures.chartFile = v, true; },
     .empty = "a file name",
     .help = "also a finder chart of the track on Hipparcos stars and\n"
             "deep-sky objects (stereographic)"},
    {.name = "field", .value = "DEG", .takenBy = kTable,
     .read = [](std::string_view v, Given& g, LazyClock&) {
       const std::optional<double> field = decimalWithin(v, kMinFieldDeg, kMaxFieldDeg);
       if (field) g.pictures.fieldDeg = *field;
       return field.has_value();
     },
     .takes = "degrees from 0.5 to 120",
     .help = "its width, 0.5 to 120 degrees (fitted to the track)"},
    {.name = "chart-mag", .value = "MAG", .takenBy = kTable,
     .read = [](std::string_view v, Given& g, LazyClock&) {
       const std::optional<double> mag = decimalWithin(v, -2.0, kMaxStarMag);
       if (mag) g.pictures.starMag = *mag;
       return mag.has_value();
     },
     .takes = "a magnitude from -2 to 12 (the catalogue's faintest)",
     .help = "its faintest stars, -2 to 12 (by the field: 2000 at most)"},
    {.name = "dso-mag", .value = "MAG", .takenBy = kTable,
     .read = [](std::string_view v, Given& g, LazyClock&) {
       const std::optional<double> mag = decimalWithin(v, -2.0, kMaxDsoMag);
       if (mag) g.dsoMag = *mag;
       return mag.has_value();
     },
     .takes = "a magnitude from -2 to 15",
     .help = "its faintest deep-sky objects (by the field) and those of\n"
             "--approaches (12)"},
    {.name = "fov", .value = "ARCMIN|WxH[@PA]", .takenBy = kTable,
     .read = [](std::string_view v, Given& g, LazyClock&) {
       const std::size_t by = v.find_first_of("xX");
       const std::size_t at = v.find('@');
       if (at != std::string_view::npos && (by == std::string_view::npos || at < by)) return false;
       const std::optional<double> width = decimalWithin(v.substr(0, by), kMinFovArcmin, kMaxFovArcmin);
       const std::optional<double> height =
           by == std::string_view::npos
               ? width
               : decimalWithin(v.substr(by + 1, at == std::string_view::npos ? at : at - by - 1), kMinFovArcmin,
                               kMaxFovArcmin);
       const std::optional<double> angle =
           at == std::string_view::npos ? std::optional<double>(0.0) : decimalWithin(v.substr(at + 1), -360.0, 360.0);
       if (!width || !height || !angle) return false;
       g.pictures.fov = FieldOfView{*width, *height, by != std::string_view::npos, *angle};
       return true;
     },
     .takes = "arc-minutes from 1 to 1800, or WxH (a rectangle), or WxH@PA (turned, -360 to 360 degrees)",
     .help = "an eyepiece's field at its centre; W by H turned by PA"},
    {.name = "view", .value = "VIEW", .choices = kChartViewChoices, .takenBy = kTable,
     .read = [](std::string_view v, Given& g, LazyClock&) {
       for (std::size_t i = 0; i < std::size(kChartViewNames); ++i) {
         if (v == kChartViewNames[i]) return g.pictures.view = static_cast<ChartView>(i), true;
       }
       return false;
     },
     .takes = "normal, mirrored or inverted",
     .help = "normal (north up, east left), mirrored (a star diagonal)\n"
             "or inverted (turned 180\u00B0: a Newtonian)"},
    {.name = "approaches", .takenBy = kTable,
     .help = "instead of the table, the closest approaches to objects\n"
             "to --dso-mag and stars to V 6: time, separation, PA"},
    {.name = "within", .value = "ARCMIN", .takenBy = kTable,
     .number = [](Given& g) -> double& { return g.approaches.withinArcmin; },
     .low = 0.1, .high = 600.0,
     .takes = "arc-minutes from 0.1 to 600",
     .help = "the approaches within ARCMIN (default 60)"},
    {.name = "plot", .value = "FILE.svg", .completes = ValueCompletion::FileName, .takenBy = kTable | kNight | kFit,
     .read = [](std::string_view v, Given& g, LazyClock&) { return g.pictures.plotFile = v, true; },
     .empty = "a file name",
     .help = "also a picture of the table, the night or the nights"},
    {.name = "site", .value = "LAT,LON[,H]", .completes = ValueCompletion::ObservatoryCode,
     .takenBy = kTable | kNight | kMount,
     .read = [](std::string_view v, Given& g, LazyClock&) { return g.siteText = v, true; },
     .help = "the table seen from a site: degrees north and east (or\n"
             "N/S/E/W after them), metres high: 48.21N,16.37E,200;\n"
             "--site CODE\tor an MPC observatory code (568); default $COMETPOS_SITE.\n"
             "Topocentric, dates UT (may end in Z); altitude, azimuth,\n"
             "airmass, the Sun's altitude, the Moon's"},
    {.name = "obscodes", .value = "FILE", .completes = ValueCompletion::CodesFile,
     .takenBy = kTable | kNight | kMount,
     .read = [](std::string_view v, Given& g, LazyClock&) { return g.obscodesFile = v, true; },
     .empty = "a file name",
     .help = "the list of observatory codes (default ObsCodes.html)"},
    {.name = "visible", .takenBy = kTable,
     .help = "only the rows where the comet is at --min-alt or higher\n"
             "and the Sun at --sun-below or lower"},
    {.name = "night", .value = "DATE", .completes = ValueCompletion::DateWord, .asks = kNight, .takenBy = kNight,
     .read = [](std::string_view v, Given& g, LazyClock& clock) {
       const std::optional<double> date = dateOf(isWordInAnyCase(v, "tonight") ? "today" : v, clock);
       if (date) g.nightDate = std::floor(*date);
       g.nightText = v;
       return date.has_value();
     },
     .takes = kDateValue,
     .help = "the site's night from DATE's evening (tonight: today's):\n"
             "Sun, twilights, the comet's rise, culmination, set,\n"
             "windows, Moon; without --comet the file's comets then"},
    {.name = "min-alt", .value = "DEG", .takenBy = kNight | kMount, .with = "visible",
     .number = [](Given& g) -> double& { return g.night.minAltitudeDeg; },
     .low = -90.0, .high = 90.0,
     .takes = "degrees from -90 to 90",
     .help = "the comet at DEG or higher (default 10)"},
    {.name = "sun-below", .value = "DEG", .takenBy = kNight, .with = "visible",
     .number = [](Given& g) -> double& { return g.night.sunBelowDeg; },
     .low = -90.0, .high = 90.0,
     .takes = "degrees from -90 to 90",
     .help = "the Sun at DEG or lower (default -12)"},
    {.name = "local-time", .takenBy = kNight | kTable,
     .help = "local times: the zone of --tz, else $COMETPOS_TZ, else TZ"},
    {.name = "tz", .value = "ZONE", .takenBy = kNight | kTable,
     .read = [](std::string_view v, Given& g, LazyClock&) { return g.timeZone = v, true; },
     .empty = "a zone: an IANA name (Australia/Sydney) or a POSIX rule (AEST-10AEDT,M10.1.0,M4.1.0/3)",
     .help = "--local-time in ZONE: Australia/Sydney or a POSIX rule"},
    {.name = "brightest", .value = "MAG", .takenBy = kNight, .without = "comet",
     .number = [](Given& g) -> double& { return g.list.brightestMagnitude; },
     .low = -30.0, .high = 40.0,
     .takes = "a magnitude from -30 to 40",
     .help = "the night's list: m1 MAG or brighter (default 12)"},
    {.name = "min-window", .value = "MIN", .takenBy = kNight, .without = "comet",
     .number = [](Given& g) -> double& { return g.list.minWindowMinutes; },
     .low = 0.0, .high = 1440.0,
     .takes = "minutes from 0 to 1440",
     .help = "the night's list: windows MIN minutes or longer (15)"},
    {.name = "observations", .value = "FILE", .completes = ValueCompletion::FileName, .takenBy = kFit | kTable | kNight,
     .read = [](std::string_view v, Given& g, LazyClock&) { return g.observationsFile = v, true; },
     .empty = "a file name",
     .help = "observers' estimates: ICQ records (COBS's too), for --fit"},
    {.name = "fit", .asks = kFit, .takenBy = kFit,
     .help = "H, n of m = H + 5 log delta + 2.5 n log r fitted to them:\n"
             "magnitude given, no '[', once each; beyond 3 x 1.4826 x\n"
             "median |residual| rejected, refitted (20 rounds at most)"},
    {.name = "methods", .choices = kFitMethodsChoices, .takenBy = kFit | kTable | kNight,
     .read = [](std::string_view v, Given& g, LazyClock&) {
       g.fit.methods = v == "ccd" ? FitMethods::ccd
                       : v == "all" ? FitMethods::all
                                    : FitMethods::visual;
       return true;
     },
     .takes = "visual, ccd or all",
     .help = "visual (S B M I E, default), ccd (C) or all"},
    {.name = "fit-split", .choices = "perihelion", .takenBy = kFit,
     .read = [](std::string_view, Given& g, LazyClock&) { return g.fit.splitAtPerihelion = true, true; },
     .takes = "perihelion",
     .help = "two laws: before and after the least r"},
    {.name = "fit-from", .value = "DATE", .completes = ValueCompletion::DateWord, .takenBy = kFit,
     .read = [](std::string_view v, Given& g, LazyClock& clock) {
       const std::optional<double> date = dateOf(v, clock, true);
       if (date) g.fit.from = UtDays(*date);
       return date.has_value();
     },
     .takes = kDateValue,
     .help = "only records from DATE (UT); --fit-to DATE: to it"},
    {.name = "fit-to", .value = "DATE", .completes = ValueCompletion::DateWord, .takenBy = kFit,
     .read = [](std::string_view v, Given& g, LazyClock& clock) {
       const std::optional<double> date = dateOf(v, clock, true);
       if (date) g.fit.to = UtDays(*date);
       return date.has_value();
     },
     .takes = kDateValue},
    {.name = "observer-offsets", .takenBy = kFit,
     .help = "an offset of each observer of 5 or more records, mean 0"},
    {.name = "residuals", .takenBy = kFit,
     .help = "a CSV row a record instead of the report"},
    {.name = "plot-time", .takenBy = kFit,
     .help = "--plot of --fit against the date, not log r"},
    {.name = "export", .value = "FORMAT", .choices = kExportFormatChoices, .asks = kExport,
     .takenBy = kExport | kTable,
     .read = [](std::string_view v, Given& g, LazyClock&) {
       for (std::size_t i = 0; i < std::size(kExportFormatNames); ++i) {
         if (v == kExportFormatNames[i]) return g.exportFormat = static_cast<ExportFormat>(i), true;
       }
       return false;
     },
     .takes = "mpc, xephem, stellarium or csv",
     .help = "the elements (every comet's without --comet) for others"},
    {.name = "at", .value = "DATE", .completes = ValueCompletion::DateWord, .takenBy = kExport, .with = "export",
     .read = [](std::string_view v, Given& g, LazyClock& clock) {
       const std::optional<double> date = dateOf(v, clock);
       if (date) g.atDays = std::floor(*date);
       return date.has_value();
     },
     .takes = kDateValue,
     .help = "osculating at 0h TT of DATE (today), integrated"},
    {.name = "output", .value = "FILE", .completes = ValueCompletion::FileName, .takenBy = kExport, .with = "export",
     .read = [](std::string_view v, Given& g, LazyClock&) { return g.outputFile = v, true; },
     .empty = "a file name",
     .help = "the export replaces FILE instead of standard output"},
    {.name = "update", .word = "stars", .asks = kUpdate, .takenBy = kUpdate,
     .read = [](std::string_view, Given& g, LazyClock&) { return g.update.stars = true; },
     .help = "--update [stars]\tthe MPC's CometEls.txt and ObsCodes.html, or Tycho-2's\n"
             "stars for charts (160 MB), to $XDG_DATA_HOME/cometpos"},
    {.name = "timeout", .value = "SECONDS", .takenBy = kUpdate | kMount,
     .read = [](std::string_view v, Given& g, LazyClock&) {
       // Digits only: a whole number of seconds.
       long seconds = 0;
       for (const char c : v) {
         if (c < '0' || c > '9') return false;
         seconds = std::min(seconds * 10 + (c - '0'), kMaxTransferSeconds + 1);
       }
       if (seconds < 1 || seconds > kMaxTransferSeconds) return false;
       g.update.transferTimeoutSeconds = seconds;
       return true;
     },
     .takes = "a whole number of seconds from 1 to 86400",
     .help = "each download's limit, or the slew's: 1 to 86400 (120)"},
    {.name = "elements-url", .value = "URL", .takenBy = kUpdate,
     .read = [](std::string_view v, Given& g, LazyClock&) {
       return isWebAddress(v) && (g.update.elementsUrl = v, true);
     },
     .takes = "an http:// or https:// address",
     .help = "with --update: the element file from a mirror instead"},
    {.name = "obscodes-url", .value = "URL", .takenBy = kUpdate,
     .read = [](std::string_view v, Given& g, LazyClock&) {
       return isWebAddress(v) && (g.update.observatoryCodesUrl = v, true);
     },
     .takes = "an http:// or https:// address",
     .help = "with --update: the list of observatory codes from one"},
    {.name = "stars-url", .value = "URL", .takenBy = kUpdate,
     .read = [](std::string_view v, Given& g, LazyClock&) {
       return isWebAddress(v) && (g.update.starsUrl = v, true);
     },
     .takes = "an http:// or https:// address",
     .help = ""},
    {.name = "stars", .value = "FILE|DIR", .completes = ValueCompletion::FileName, .takenBy = kUpdate,
     .read = [](std::string_view v, Given& g, LazyClock&) { return g.update.starsPath = v, true; },
     .empty = "a file or folder name",
     .help = "with --update stars: a copy; --stars-url URL: a mirror"},
    {.name = "goto", .asks = kMount, .takenBy = kMount,
     .help = "slew an INDI mount to --comet's apparent place now"},
    {.name = "track", .takenBy = kMount,
     .help = "then follow it to --for, its setting or SIGINT/SIGTERM"},
    {.name = "dry-run", .takenBy = kMount, .help = "with --goto: the properties it would set, none sent"},
    {.name = "indi", .value = "HOST[:PORT]", .takenBy = kMount,
     .read = [](std::string_view v, Given& g, LazyClock&) {
       const std::optional<IndiServer> server = parseIndiServer(v);
       if (server) g.mount.server = *server;
       return server.has_value();
     },
     .takes = "a host name or address, with :PORT (1 to 65535) or not",
     .help = "the server (default $COMETPOS_INDI, else localhost:7624)"},
    {.name = "mount", .value = "NAME", .takenBy = kMount,
     .read = [](std::string_view v, Given& g, LazyClock&) { return g.mount.device = v, true; },
     .empty = "a device name",
     .help = "the telescope device (default the first one)"},
    {.name = "unpark", .takenBy = kMount, .help = "unpark a parked mount (without it: refused)"},
    {.name = "sun-keepout", .value = "DEG", .takenBy = kMount,
     .number = [](Given& g) -> double& { return g.mount.sunKeepoutDeg; },
     .low = 0.0, .high = 90.0,
     .takes = "degrees from 0 to 90",
     .help = "never within DEG of the Sun, up or not (default 15)"},
    {.name = "recenter", .value = "ARCSEC", .takenBy = kMount,
     .number = [](Given& g) -> double& { return g.mount.recenterArcsec; },
     .low = 1.0, .high = 3600.0,
     .takes = "arc-seconds from 1 to 3600",
     .help = "--track: a new goto when the error would pass ARCSEC (20)"},
    {.name = "recenter-every", .value = "MINUTES", .takenBy = kMount,
     .number = [](Given& g) -> double& { return g.mount.recenterEveryMinutes; },
     .low = 0.05, .high = 1440.0,
     .takes = "minutes from 0.05 to 1440",
     .help = "--track: a new goto every MINUTES even so (10)"},
};

constexpr std::size_t kRowCount = std::size(kRows);
static_assert(kRowCount <= 64, "the options given are kept as bits of a 64-bit set");

// The row of an option, found as the program is built.
consteval std::size_t rowOf(std::string_view name) {
  for (std::size_t i = 0; i < kRowCount; ++i) {
    if (kRows[i].name == name) return i;
  }
  throw "no option of that name";
}

// The options of the names, as bits of a set.
consteval std::uint64_t rowsOf(std::initializer_list<std::string_view> names) {
  std::uint64_t rows = 0;
  for (const std::string_view name : names) rows |= std::uint64_t{1} << rowOf(name);
  return rows;
}

// Every option that `with` and `without` name is one.
consteval bool companionsAreOptions() {
  for (const OptionRow& row : kRows) {
    if (!row.with.empty()) rowOf(row.with);
    if (!row.without.empty()) rowOf(row.without);
  }
  return true;
}
static_assert(companionsAreOptions());

// How a command words its refusal of options it does not take, in the
// order it names them: the first entry of the command that holds a refused
// option names it (the last of its options given). A message beginning
// with a blank follows the option's name; an empty one is "--OPTION goes
// with" the commands that take it, as is any option no entry holds, after
// them. --update refuses all alike.
struct Refusal {
  unsigned commands;
  std::uint64_t options;
  std::string_view message;
};

constexpr Refusal kRefusals[] = {
    {kExport, ~rowsOf({"export", "comet", "elements", "at", "output", "two-body", "nongrav"}),
     "--export takes --comet, --elements, --at, --output, --two-body and --nongrav (with --from, a table's options)"},
    {kFit, rowsOf({"equinox", "hyperbolic", "from", "to", "for", "step", "columns", "classic", "magnitude", "chart",
                   "field", "chart-mag", "dso-mag", "fov", "view", "approaches", "within", "site", "obscodes",
                   "visible", "night", "min-alt", "sun-below", "local-time", "brightest", "min-window", "export",
                   "at", "output"}),
     "--fit takes --comet, --elements, --observations, --methods, --fit-split, --fit-from, --fit-to, "
     "--observer-offsets, --csv, --residuals, --plot, --plot-time, --two-body and --nongrav"},
    {kDialogue | kTable | kNight, rowsOf({"fit-split", "fit-from", "fit-to", "observer-offsets", "residuals",
                                          "plot-time"}),
     " goes with --fit (with --comet and --observations)"},
    {kDialogue, rowsOf({"observations", "methods"}), " goes with --fit or --magnitude fit"},
    {kDialogue | kTable | kNight | kFit, rowsOf({"timeout"}), {}},
    {kDialogue | kTable | kNight | kFit, rowsOf({"elements-url", "obscodes-url", "stars-url", "stars"}), {}},
    {kNight, rowsOf({"from", "step"}),
     "--night and a table (--from, --step) do not go together (--night DATE --to DATE: a record a night)"},
    {kNight, rowsOf({"visible"}), "--visible goes with a table: the night has its windows already"},
    {kNight, rowsOf({"equinox", "classic", "hyperbolic", "chart", "field", "chart-mag", "dso-mag", "fov",
                     "view", "approaches", "within", "columns"}),
     "--night takes --comet, --elements, --to, --for, --csv, --local-time, --tz, --plot, --min-alt, --sun-below, "
     "--brightest, --min-window, --magnitude fit, --observations, --methods, --two-body and --nongrav"},
    {kNight, rowsOf({"brightest", "min-window"}), " goes with the night's list (--night without --comet)"},
    {kDialogue | kTable, rowsOf({"min-alt", "sun-below"}), " goes with --night or with --visible"},
    {kNight, rowsOf({"ut", "tt"}), "--ut and --tt go with a table: the night's times are UT, or local with --local-time"},
    {kDialogue, rowsOf({"local-time", "tz"}), {}},
    {kDialogue, rowsOf({"ut", "tt"}), "--ut and --tt go with a table (--from and --to): the dialogue's dates are TT"},
    {kDialogue | kTable, rowsOf({"brightest", "min-window"}), {}},
    {kDialogue | kTable, rowsOf({"equinox"}), "--equinox and --comet do not go together (--comet is J2000.0)"},
    {kDialogue | kTable, rowsOf({"elements"}), "--elements goes with --comet"},
    {kDialogue, rowsOf({"site", "obscodes"}), "--site and --obscodes go with a table (--from and --to)"},
    {kDialogue, rowsOf({"visible"}), "--visible goes with a table (--from and --to) seen from a site"},
    {kDialogue, rowsOf({"step", "csv"}), "--step and --csv go with --from and --to"},
    {kDialogue, rowsOf({"chart", "field", "chart-mag", "dso-mag", "fov", "view", "approaches", "within"}),
     "--chart and --approaches, with their options, go with a table (--from and --to)"},
    {kDialogue, rowsOf({"plot"}), {}},
    {kDialogue, rowsOf({"classic"}), "--classic goes with a table (--from and --to): the dialogue is classic"},
    {kDialogue, rowsOf({"magnitude"}), "--magnitude goes with a table (--from, --to) or --night"},
};

// Two options a command refuses together, and why, in the wording of the
// row: "--first and --second do not go together (reason)", "--first does
// not go with --second (reason)", or the reason alone as the whole message.
// The first row of the command whose two options are both given is the
// refusal; --help and the manual page list the rows (conflictHelpLines,
// conflictManualLines).
// Adding a conflict is adding its row here, where it is to be checked
// among the others, and its line to doc/cometpos.1 (a test compares).
enum class Wording { together, with, whole };

struct Conflict {
  std::string_view first, second;
  std::string_view reason;
  Wording wording = Wording::together;
  unsigned commands = kTable;
};

constexpr Conflict kConflicts[] = {
    {"to", "for", "--for takes its place", Wording::together, kTable | kNight},
    {"local-time", "classic", "its dates are TT", Wording::with},
    {"tz", "classic", "its dates are TT", Wording::with},
    {"ut", "tt", {}},
    {"ut", "classic", "its dates are TT", Wording::with},
    {"tt", "local-time", "local dates follow UT", Wording::with},
    {"tt", "tz", "local dates follow UT", Wording::with},
    {"approaches", "classic", "it refines the precise place to the minute", Wording::with},
    {"approaches", "columns", "--columns and --local-time go with the table, which --approaches replaces",
     Wording::whole},
    {"approaches", "local-time", "--columns and --local-time go with the table, which --approaches replaces",
     Wording::whole},
    {"two-body", "classic", "the classic figures are two-body already"},
    {"nongrav", "classic", "the classic figures have the Sun's pull alone"},
    {"nongrav", "two-body", "outgassing is integrated with the planets", Wording::together,
     kTable | kNight | kExport | kFit | kMount},
    {"site", "classic", "the classic place is geocentric"},
    {"obscodes", "classic", "the classic place is geocentric", Wording::with},
    {"columns", "classic", "its table has the dialogue's columns", Wording::with},
    {"export", "classic", "it exports the precise engine's motion", Wording::with},
    {"residuals", "plot", "the rows are the picture's marks", Wording::together, kFit},
    {"stars", "stars-url", "--stars reads a local copy", Wording::together, kUpdate},
};

// Options a command takes only with one of some others: "--a and --b go
// with --c", or the whole message when one is given. Checked after the
// conflicts, in this order; listed with them.
struct Requirement {
  std::uint64_t options;
  std::uint64_t needs;  // any one of them
  std::string_view message = {};
  unsigned commands = kTable;
};

constexpr Requirement kRequirements[] = {
    {rowsOf({"field", "chart-mag", "fov", "view"}), rowsOf({"chart"})},
    {rowsOf({"dso-mag"}), rowsOf({"chart", "approaches"})},
    {rowsOf({"within"}), rowsOf({"approaches"})},
    {rowsOf({"nongrav"}), rowsOf({"comet"}),
     "--nongrav goes with one comet (--comet): the night's list has no outgassing of each", kNight},
    {rowsOf({"nongrav"}), rowsOf({"comet"}),
     "--nongrav goes with one comet (--comet): the file's comets have no outgassing of each", kExport},
    {rowsOf({"export"}), rowsOf({"output"}), "--export with a table needs --output FILE (standard output has the table)"},
    {rowsOf({"fit"}), rowsOf({"comet"}), "--fit needs --comet", kFit},
    {rowsOf({"fit"}), rowsOf({"observations"}), "--fit needs --observations FILE (ICQ records)", kFit},
    {rowsOf({"plot-time"}), rowsOf({"plot"}), {}, kFit},
    {rowsOf({"goto"}), rowsOf({"comet"}), "--goto needs --comet", kMount},
    {rowsOf({"for"}), rowsOf({"track"}), {}, kMount},
    {rowsOf({"recenter"}), rowsOf({"track"}), {}, kMount},
    {rowsOf({"recenter-every"}), rowsOf({"track"}), {}, kMount},
    {rowsOf({"obscodes"}), rowsOf({"site"}), "--obscodes goes with --site CODE", kMount},
};

// Every option the conflicts name is one.
consteval bool conflictsAreOptions() {
  for (const Conflict& c : kConflicts) rowOf(c.first), rowOf(c.second);
  return true;
}
static_assert(conflictsAreOptions());

// An argument as a message may quote it: on one line, nothing a terminal
// acts on, and no user name or password of an address.
std::string shown(std::string_view word) { return quotedUrl(word); }

std::string optionName(std::size_t row) { return "--" + std::string(kRows[row].name); }

// The option takes a value (a named one or one of its choices).
constexpr bool takesValue(const OptionRow& row) { return !row.value.empty() || !row.choices.empty(); }

// Its value's name in --help.
constexpr std::string_view valueName(const OptionRow& row) { return row.value.empty() ? row.choices : row.value; }

// The items of a text with `separator` between them: "a|b" is a and b.
std::vector<std::string_view> itemsOf(std::string_view text, char separator) {
  std::vector<std::string_view> items;
  for (std::size_t begin = 0;;) {
    const std::size_t end = text.find(separator, begin);
    items.push_back(text.substr(begin, end - begin));
    if (end == std::string_view::npos) return items;
    begin = end + 1;
  }
}

// Whether the value is none of the option's choices.
bool notChosen(const OptionRow& row, std::string_view value) {
  const std::vector<std::string_view> choices = itemsOf(row.choices, '|');
  return std::find(choices.begin(), choices.end(), value) == choices.end();
}

// "a, b and c" (or "a, b or c").
std::string listed(const std::vector<std::string>& items, std::string_view last) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? std::string(last) : ", ";
    text += items[i];
  }
  return text;
}

// What is wrong, in one line.
struct Problem {
  std::string message;
};

// The comma-separated list of an option's choices with each item written
// whole: an item is a choice, or a beginning only one choice has; the
// message names an item that is neither (and what the items may be) or
// one that several choices begin with (and which).
std::variant<std::string, Problem> wholeItems(std::size_t row, std::string_view value) {
  const OptionRow& option = kRows[row];
  const std::vector<std::string_view> choices = itemsOf(option.choices, '|');
  std::string whole;
  for (const std::string_view item : itemsOf(value, ',')) {
    std::vector<std::string> candidates;
    for (const std::string_view choice : choices) {
      if (choice == item) {
        candidates = {std::string(choice)};
        break;
      }
      if (!item.empty() && choice.substr(0, item.size()) == item) candidates.emplace_back(choice);
    }
    if (candidates.size() > 1) {
      return Problem{optionName(row) + ": '" + shown(item) + "' is ambiguous: it could be " + listed(candidates, " or ")};
    }
    if (candidates.empty()) {
      std::vector<std::string> all(choices.begin(), choices.end());
      return Problem{optionName(row) + ": '" + shown(item) + "' is not one of " + listed(all, " or ")};
    }
    if (!whole.empty()) whole += ',';
    whole += candidates.front();
  }
  return whole;
}

// The message on a bad value of an option.
std::string badValue(std::size_t row, std::string_view value) {
  const OptionRow& option = kRows[row];
  const std::string takes =
      option.takes == kDateValue ? std::string(kDateValue) + " as " + kDateTextForms : std::string(option.takes);
  return optionName(row) + " takes " + takes + ", not '" + shown(value) + "'";
}

// The options a command line gave: which, the position of each one's last
// word, and the value each was first given.
struct Scan {
  std::uint64_t given = 0;
  std::array<int, kRowCount> lastAt{};
  std::array<std::string_view, kRowCount> firstValue{};
  int positional = 0;  // the first word that is no option, or argc

  bool has(std::size_t row) const { return (given >> row & 1) != 0; }
  bool has(std::string_view name) const {
    for (std::size_t i = 0; i < kRowCount; ++i) {
      if (kRows[i].name == name) return has(i);
    }
    return false;
  }
};

// The option a long name stands for: the one of that name, else the one
// option whose name begins with it, else the shortest of those when every
// other is built on its name ("ele": elements, not elements-url). Nothing
// when none begins with it; the candidates when several do.
struct Match {
  std::optional<std::size_t> row;
  std::vector<std::size_t> candidates;
};

Match optionNamed(std::string_view name) {
  Match match;
  if (name.empty()) return match;
  for (std::size_t i = 0; i < kRowCount; ++i) {
    if (kRows[i].name == name) return {i, {i}};
    if (kRows[i].name.substr(0, name.size()) == name) match.candidates.push_back(i);
  }
  if (match.candidates.empty()) return match;
  std::size_t shortest = match.candidates.front();
  for (const std::size_t i : match.candidates) {
    if (kRows[i].name.size() < kRows[shortest].name.size()) shortest = i;
  }
  bool nested = true;
  for (const std::size_t i : match.candidates) nested = nested && kRows[i].name.rfind(kRows[shortest].name, 0) == 0;
  if (nested) match.row = shortest;
  return match;
}

// Reads the words of the options into `given`; a message for the first
// that is wrong.
std::optional<std::string> scanOptions(int argc, char** argv, Scan& scan, Given& given, LazyClock& clock) {
  int i = 1;
  for (; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word == "--") {
      ++i;
      break;
    }
    if (word.size() < 2 || word[0] != '-') break;
    if (word[1] != '-') {  // one-letter options, one after another
      for (const char letter : word.substr(1)) {
        std::size_t row = 0;
        while (row < kRowCount && (kRows[row].letter == 0 || kRows[row].letter != letter)) ++row;
        if (row == kRowCount) return "unknown option '" + shown(word) + "'";
        scan.given |= std::uint64_t{1} << row;
        scan.lastAt[row] = i;
      }
      continue;
    }
    const std::string_view body = word.substr(2);
    const std::size_t equals = body.find('=');
    const std::string_view name = body.substr(0, equals);
    const Match match = optionNamed(name);
    if (!match.row && match.candidates.size() > 1) {
      std::vector<std::string> names;
      for (const std::size_t c : match.candidates) names.push_back("'" + optionName(c) + "'");
      return "option '--" + shown(name) + "' is ambiguous: it could be " + listed(names, " or ");
    }
    if (!match.row) return "unknown option '" + shown(word) + "'";
    const std::size_t row = *match.row;
    const OptionRow& option = kRows[row];
    if (!takesValue(option)) {
      if (equals != std::string_view::npos) return "option '" + optionName(row) + "' takes no value";
      // Its optional word.
      if (!option.word.empty() && i + 1 < argc && std::string_view(argv[i + 1]) == option.word &&
          option.read(option.word, given, clock)) {
        ++i;
      }
    } else {
      std::string_view value;
      if (equals != std::string_view::npos) {
        value = body.substr(equals + 1);
      } else if (i + 1 < argc) {
        value = argv[++i];
      } else {
        return "option '" + optionName(row) + "' needs a value";
      }
      // The same option again must repeat its value.
      if (scan.has(row) && scan.firstValue[row] != value) {
        return optionName(row) + " is given twice, as '" + shown(scan.firstValue[row]) + "' and as '" +
               shown(value) + "'";
      }
      if (!scan.has(row)) scan.firstValue[row] = value;
      if (value.empty() && !option.empty.empty()) return optionName(row) + " needs " + std::string(option.empty);
      // A list's items may be shortened as long options are: each is read whole.
      std::string whole;
      if (option.list) {
        auto items = wholeItems(row, value);
        if (const auto* error = std::get_if<Problem>(&items)) return error->message;
        whole = std::get<std::string>(std::move(items));
        value = whole;
      } else if (!option.choices.empty() && notChosen(option, value)) {
        return badValue(row, value);
      }
      if (option.number) {
        const std::optional<double> number = decimalWithin(value, option.low, option.high);
        if (!number) return badValue(row, value);
        option.number(given) = *number;
      } else if (!option.read(value, given, clock)) {
        return badDate(clock, optionName(row), value, badValue(row, value));
      }
    }
    scan.given |= std::uint64_t{1} << row;
    scan.lastAt[row] = i;
  }
  scan.positional = i;
  return std::nullopt;
}

// The command takes the option, as it was given with the others.
bool takes(unsigned command, std::size_t row, const Scan& scan) {
  const OptionRow& option = kRows[row];
  if (!option.with.empty() && scan.has(option.with)) return true;
  if (!option.without.empty() && scan.has(option.without)) return false;
  return (option.takenBy & command) != 0;
}

// "--OPTION goes with" the commands that take it.
std::string goesWith(std::size_t row) {
  std::vector<std::string> commands;
  const unsigned takenBy = kRows[row].takenBy;
  if (takenBy & kDialogue) commands.push_back("the dialogue");
  if (takenBy & kTable) commands.push_back("a table (--from and --to)");
  if (takenBy & kNight) commands.push_back("--night");
  if (takenBy & kExport) commands.push_back("--export");
  if (takenBy & kMount) commands.push_back("--goto");
  if (takenBy & kUpdate) commands.push_back("--update");
  return optionName(row) + " goes with " + listed(commands, " or with ");
}

// Why the command does not take the options as given, or nothing.
std::optional<std::string> refusal(unsigned command, const Scan& scan) {
  std::uint64_t refused = 0;
  for (std::size_t i = 0; i < kRowCount; ++i) {
    if (scan.has(i) && !takes(command, i, scan)) refused |= std::uint64_t{1} << i;
  }
  if (refused == 0) return std::nullopt;
  if (command == kUpdate) {
    std::vector<std::string> others;
    for (std::size_t i = 0; i < kRowCount; ++i) {
      if ((kRows[i].takenBy & kUpdate) && kRows[i].asks != kUpdate) others.push_back(optionName(i));
    }
    return "--update takes no other option but " + listed(others, " and ");
  }
  // The last given of a set of options.
  const auto lastGiven = [&scan](std::uint64_t rows) {
    std::size_t last = 0;
    for (std::size_t i = 0; i < kRowCount; ++i) {
      if ((rows >> i & 1) && (!(rows >> last & 1) || scan.lastAt[i] > scan.lastAt[last])) last = i;
    }
    return last;
  };
  for (const Refusal& entry : kRefusals) {
    if (!(entry.commands & command) || !(entry.options & refused)) continue;
    const std::size_t row = lastGiven(entry.options & refused);
    if (entry.message.empty()) return goesWith(row);
    if (entry.message.front() == ' ') return optionName(row) + std::string(entry.message);
    return std::string(entry.message);
  }
  return goesWith(lastGiven(refused));
}

// The options of a set of rows, "--a, --b and --c" (`last` before the last).
std::string namesOf(std::uint64_t rows, std::string_view last) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < kRowCount; ++i) {
    if (rows >> i & 1) names.push_back(optionName(i));
  }
  return listed(names, last);
}

std::string conflictMessage(const Conflict& c) {
  if (c.wording == Wording::whole) return std::string(c.reason);
  const std::string first = "--" + std::string(c.first), second = "--" + std::string(c.second);
  return (c.wording == Wording::with ? first + " does not go with " + second
                                     : first + " and " + second + " do not go together") +
         (c.reason.empty() ? "" : " (" + std::string(c.reason) + ")");
}

std::string requirementMessage(const Requirement& r) {
  if (!r.message.empty()) return std::string(r.message);
  const bool one = (r.options & (r.options - 1)) == 0;
  return namesOf(r.options, " and ") + (one ? " goes with " : " go with ") + namesOf(r.needs, " or ");
}

// The first conflict or unmet requirement of the options given to the
// command, or nothing.
std::optional<std::string> conflict(unsigned command, const Scan& scan) {
  for (const Conflict& c : kConflicts) {
    if ((c.commands & command) && scan.has(c.first) && scan.has(c.second)) return conflictMessage(c);
  }
  for (const Requirement& r : kRequirements) {
    if ((r.commands & command) && (scan.given & r.options) && !(scan.given & r.needs)) return requirementMessage(r);
  }
  return std::nullopt;
}

// The site a text names, for --site or COMETPOS_SITE (the source).
std::variant<SiteRequest, UsageError> siteRequest(std::string_view text, std::string source) {
  auto parsed = parseSiteText(text);
  if (const auto* error = std::get_if<SiteTextError>(&parsed)) {
    return UsageError{source + " '" + shown(text) + "': " + error->message};
  }
  SiteRequest request;
  request.source = std::move(source);
  if (auto* site = std::get_if<Site>(&parsed)) {
    request.given = std::move(*site);
  } else {
    request.given = std::get<ObservatoryCode>(std::move(parsed));
  }
  return request;
}

// The site of --site, else of COMETPOS_SITE; nothing with neither. With
// --obscodes there must be one, in either form (a script may pass the list
// whatever the environment's site is); it is read only for a code.
std::optional<std::variant<SiteRequest, UsageError>> siteOf(const Scan& scan, const Given& given,
                                                            const char* siteDefault) {
  std::optional<std::variant<SiteRequest, UsageError>> request;
  if (scan.has(rowOf("site"))) {
    request = siteRequest(given.siteText, "--site");
  } else if (siteDefault && *siteDefault != '\0') {
    request = siteRequest(siteDefault, "COMETPOS_SITE");
  }
  if (scan.has(rowOf("obscodes"))) {
    if (!request) return UsageError{"--obscodes goes with a site (--site or COMETPOS_SITE)"};
    if (auto* site = std::get_if<SiteRequest>(&*request)) site->observatoryCodesFile = given.obscodesFile;
  }
  return request;
}

// The columns that --columns names (each a column's name or "all", as its
// choices have it), for a table with or without a site; or why they cannot
// be had.
std::variant<ColumnChoice, UsageError> chosenColumns(std::string_view text, bool seenFromSite) {
  if (text == "all") return tableColumns(seenFromSite, true);
  ColumnChoice columns;
  for (const std::string_view name : itemsOf(text, ',')) {
    const std::optional<std::size_t> column = tableColumnNamed(name);
    if (!column) return UsageError{"--columns all stands alone, not in a list of columns"};
    const std::string named(kTableColumns[*column].name);
    if (std::find(columns.begin(), columns.end(), *column) != columns.end()) {
      return UsageError{"--columns names " + named + " twice"};
    }
    if (kTableColumns[*column].siteOnly && !seenFromSite) {
      return UsageError{"--columns: " + named + " needs a site (--site or COMETPOS_SITE)"};
    }
    columns.push_back(*column);
  }
  return columns;
}

MotionSettings motionOf(const Scan& scan, const Given& given) {
  MotionSettings motion;
  motion.perturbed = !scan.has(rowOf("two-body"));
  if (scan.has(rowOf("nongrav"))) motion.nongrav = given.nongrav;
  return motion;
}

// --magnitude fit needs --observations, which needs it (or, with `plot`, a
// table's brightness graph to show them); --methods goes with them. `also`
// ends the message: what else the command takes them with.
std::optional<std::string> magnitudeFitProblem(const Scan& scan, const Given& given, bool plot = false,
                                               std::string_view also = {}) {
  if (given.magnitudeFit && !scan.has(rowOf("observations"))) return "--magnitude fit needs --observations FILE";
  if (!given.magnitudeFit && !(plot && scan.has(rowOf("observations"))) &&
      (scan.has(rowOf("observations")) || scan.has(rowOf("methods")))) {
    return std::string(scan.has(rowOf("observations")) ? "--observations" : "--methods") +
           " goes with --fit or --magnitude fit" + std::string(also);
  }
  return std::nullopt;
}

CometQuery cometQuery(const Scan& scan, const Given& given) {
  return CometQuery{given.comet, given.elementsFile, scan.has(rowOf("elements"))};
}

// The last night of --to DATE or --for (whole days) after the first, or a message.
std::variant<std::optional<double>, UsageError> lastNight(const Scan& scan, const Given& given, LazyClock& clock) {
  const bool to = scan.has(rowOf("to")), forGiven = scan.has(rowOf("for"));
  std::optional<double> last;
  if (to) {
    const std::optional<double> date = dateOf(given.toText, clock);
    if (!date) return UsageError{badDate(clock, "--to", given.toText, badValue(rowOf("to"), given.toText))};
    last = std::floor(*date);
    if (*last < given.nightDate) return UsageError{"--to is before --night"};
  } else if (forGiven) {
    // Whole days of nights.
    const double days = given.forDays;
    if (!(days >= 1.0 && days <= kMaxNights && days == std::floor(days))) {
      return UsageError{"--for with --night takes whole days from 1 to " + std::to_string(kMaxNights) +
                        " (31 or 31d), not '" + shown(given.forText) + "'"};
    }
    last = given.nightDate + days - 1.0;
  }
  if (last && *last - given.nightDate + 1 > kMaxNights) {
    return UsageError{"--night and --to may span at most " + std::to_string(kMaxNights) + " nights"};
  }
  return last;
}

// The zone of --local-time: --tz, else the environment's COMETPOS_TZ; an empty name for TZ's.
TimeZoneName timeZoneOf(const Scan& scan, const Given& given, const char* zoneDefault) {
  if (scan.has(rowOf("tz"))) return {given.timeZone, "--tz"};
  if (zoneDefault && *zoneDefault != '\0') return {zoneDefault, "COMETPOS_TZ"};
  return {};
}

Command nightCommand(const Scan& scan, Given given, LazyClock& clock, const char* siteDefault,
                     const LocalTimeSource& localTime, const char* zoneDefault) {
  const bool local = scan.has(rowOf("local-time")) || scan.has(rowOf("tz"));
  const TimeZoneName zone = local ? timeZoneOf(scan, given, zoneDefault) : TimeZoneName{};
  if (local && !zone.name.empty()) {
    // The night of "today" in the zone named, rather than the system's.
    clock.useZone(zone, localTime);
    const std::string_view asGiven = given.nightText;
    const std::string_view text = isWordInAnyCase(asGiven, "tonight") ? std::string_view("today") : asGiven;
    if (isWordInAnyCase(text, "today") || isWordInAnyCase(text, "tomorrow")) {
      const std::optional<double> date = dateOf(text, clock);
      if (!date) return UsageError{"--night '" + shown(given.nightText) + "': " + clock.problem()};
      given.nightDate = std::floor(*date);
    }
  }
  const bool siteGiven = scan.has(rowOf("site")) || (siteDefault && *siteDefault != '\0');
  if (!siteGiven) return UsageError{"--night needs a site (--site or COMETPOS_SITE)"};
  auto last = lastNight(scan, given, clock);
  if (auto* error = std::get_if<UsageError>(&last)) return *error;
  auto site = *siteOf(scan, given, siteDefault);
  if (auto* error = std::get_if<UsageError>(&site)) return *error;
  NightCommand night;
  night.comet = cometQuery(scan, given);
  night.site = std::get<SiteRequest>(std::move(site));
  night.date = CivilDay(given.nightDate);
  night.night = given.night;
  night.list = given.list;
  night.csv = scan.has(rowOf("csv"));
  night.localTime = local;
  night.timeZone = zone;
  if (const std::optional<double> lastDate = std::get<std::optional<double>>(last)) night.lastDate = CivilDay(*lastDate);
  night.plotFile = given.pictures.plotFile;
  night.motion = motionOf(scan, given);
  if (given.magnitude) return UsageError{"--night takes --magnitude fit, not H,N (a table takes --magnitude H,N)"};
  if (auto error = magnitudeFitProblem(scan, given)) return UsageError{std::move(*error)};
  night.observationsFile = given.observationsFile;
  night.methods = given.fit.methods;
  night.magnitudeFit = given.magnitudeFit;
  return night;
}

Command tableCommand(const Scan& scan, const Given& given, LazyClock& clock, const char* siteDefault,
                     const LocalTimeSource& localTime, const char* zoneDefault) {
  const auto usage = [](std::string error) -> Command { return UsageError{std::move(error)}; };
  if (!scan.has(rowOf("comet"))) return usage("a table (--from, --to) needs --comet");
  const bool forGiven = scan.has(rowOf("for"));
  if (!scan.has(rowOf("from")) || !(scan.has(rowOf("to")) || forGiven)) {
    return usage("a table needs both --from and --to (or --for)");
  }
  const bool classic = scan.has(rowOf("classic"));
  const bool siteGiven = scan.has(rowOf("site"));
  // With a site the dates are UT, "now" too; a Z says so.
  const bool withSite = !classic && (siteGiven || (siteDefault && *siteDefault != '\0'));
  const bool local = scan.has(rowOf("local-time")) || scan.has(rowOf("tz"));
  const std::string localName = scan.has(rowOf("local-time")) ? "--local-time" : "--tz";
  if (local && !withSite) {
    return usage(localName + " needs a site (--site or COMETPOS_SITE): without one the table's dates are TT");
  }
  // The dates' scale: UT with a site, TT without, unless --ut or --tt says.
  const bool ut = scan.has(rowOf("ut")), tt = scan.has(rowOf("tt"));
  const std::optional<TimeScale> chosen =
      ut ? std::optional(TimeScale::ut1) : tt ? std::optional(TimeScale::tt) : std::nullopt;
  const TableEngine engine = classic ? TableEngine::Classic : TableEngine::Precise;
  const TimeScale scale = tableTimeScale(engine, withSite, chosen);
  const bool universalScale = scale == TimeScale::ut1;
  const TimeZoneName zone = local ? timeZoneOf(scan, given, zoneDefault) : TimeZoneName{};
  if (local) clock.useZone(zone, localTime);
  bool universalDate = false;
  EphemerisRange range;
  range.step = given.step;
  range.scale = scale;
  for (const auto& [row, text, date] : {std::tuple{rowOf("from"), &given.fromText, &range.from},
                                        std::tuple{rowOf("to"), &given.toText, &range.to}}) {
    if (row == rowOf("to") && forGiven) {
      range.to = range.from + given.forDays;
      break;
    }
    std::string_view written = *text;
    const bool universal = !written.empty() && (written.back() == 'Z' || written.back() == 'z');
    if (universal) {
      written.remove_suffix(1);
      universalDate = true;
    }
    std::optional<double> days = dateOf(written, clock, universalScale);
    if (!days) return usage(badDate(clock, optionName(row), *text, badValue(row, *text)));
    // A date of the local zone, but for "now" and a date in UT.
    if (local && !universal && !isWordInAnyCase(written, "now")) {
      std::string problem = "the local time needs the time zone, but none is known";
      const std::optional<UtDays> onUt = localTime ? localTime(LocalDays(*days), zone, problem) : std::nullopt;
      if (!onUt) return usage(optionName(row) + " '" + shown(*text) + "': " + problem);
      days = onUt->days;
    }
    *date = TableDays(*days);
  }
  if (range.to < range.from) return usage("--to is before --from");
  if (ephemerisRows(range) > kMaxEphemerisRows) {
    return usage("the table would have more than " + std::to_string(kMaxEphemerisRows) + " rows");
  }
  PictureSettings pictures = given.pictures;
  pictures.dsoMag = given.dsoMag;
  const bool picture = !pictures.chartFile.empty() || !pictures.plotFile.empty();
  const bool approaches = scan.has(rowOf("approaches"));
  if (picture && pictures.chartFile == pictures.plotFile) return usage("--chart and --plot name the same file");
  if (picture && ephemerisRows(range) > kMaxPictureRows) {
    return usage("a table with --chart or --plot may have at most " + std::to_string(kMaxPictureRows) +
                 " rows (a longer --step gives fewer)");
  }
  TableCommand table{cometQuery(scan, given), range, scan.has(rowOf("csv")), engine, given.magnitude, pictures,
                     std::nullopt, std::nullopt, std::nullopt, std::nullopt, false};
  if (approaches) {
    table.approaches = given.approaches;
    if (given.dsoMag) table.approaches->dsoMag = *given.dsoMag;
  }
  table.motion = motionOf(scan, given);
  if (!classic) {
    if (auto site = siteOf(scan, given, siteDefault)) {
      if (auto* error = std::get_if<UsageError>(&*site)) return *error;
      table.site = std::get<SiteRequest>(std::move(*site));
    }
  }
  if (approaches && ephemerisRows(range) > kMaxApproachRows) {
    return usage("a table with --approaches may have at most " + std::to_string(kMaxApproachRows) +
                 " rows (a longer --step gives fewer: the approaches are refined to the minute)");
  }
  if (scan.has(rowOf("visible"))) {
    if (!table.site) return usage("--visible needs a site (--site or COMETPOS_SITE)");
    table.visible = VisibleRows{given.night.minAltitudeDeg, given.night.sunBelowDeg};
  }
  if (scan.has(rowOf("columns"))) {
    auto columns = chosenColumns(given.columnsText, table.site.has_value());
    if (auto* error = std::get_if<UsageError>(&columns)) return *error;
    table.columns = std::get<ColumnChoice>(std::move(columns));
  }
  table.localTime = local;
  if (auto error = magnitudeFitProblem(scan, given, !pictures.plotFile.empty(), " (or a table's --plot)")) {
    return usage(std::move(*error));
  }
  if (given.magnitudeFit && classic) return usage("--magnitude fit does not go with --classic (its m1 is the file's law)");
  table.observationsFile = given.observationsFile;
  table.methods = given.fit.methods;
  table.magnitudeFit = given.magnitudeFit;
  table.timeZone = zone;
  if (scan.has(rowOf("export"))) {
    // By default the 0h TT of the table's first date, whichever scale its dates are on.
    const TtDays epoch(scan.has(rowOf("at")) ? given.atDays : std::floor(range.from.days));
    table.exported = ExportCommand{table.comet, given.exportFormat, epoch, given.outputFile, table.motion};
  }
  if (universalDate && classic) return usage("a date ending in Z (UT) does not go with --classic (its dates are TT)");
  if (universalDate && tt) return usage("a date ending in Z (UT) does not go with --tt (the dates are TT)");
  if (universalDate && !universalScale) {
    return usage("a date ending in Z (UT) needs a site (--site or COMETPOS_SITE) or --ut: without one the dates are TT");
  }
  return table;
}

Command fitCommand(const Scan& scan, const Given& given) {
  if (given.fit.from && given.fit.to && *given.fit.to < *given.fit.from) {
    return UsageError{"--fit-to is before --fit-from"};
  }
  FitCommand fit;
  fit.comet = cometQuery(scan, given);
  fit.observationsFile = given.observationsFile;
  fit.fit = given.fit;
  fit.fit.observerOffsets = scan.has(rowOf("observer-offsets"));
  fit.csv = scan.has(rowOf("csv"));
  fit.residuals = scan.has(rowOf("residuals"));
  fit.plotFile = given.pictures.plotFile;
  fit.plotTime = scan.has(rowOf("plot-time"));
  fit.motion = motionOf(scan, given);
  return fit;
}

Command exportCommand(const Scan& scan, const Given& given, LazyClock& clock) {
  ExportCommand command;
  command.comet = cometQuery(scan, given);
  command.format = given.exportFormat;
  command.outputFile = given.outputFile;
  if (scan.has(rowOf("at"))) {
    command.epoch = TtDays(given.atDays);
  } else {
    const std::optional<double> today = dateOf("today", clock);
    if (!today) return UsageError{"--export without --at needs today's date: " + clock.problem()};
    command.epoch = TtDays(std::floor(*today));
  }
  command.motion = motionOf(scan, given);
  return command;
}

Command mountCommand(const Scan& scan, const Given& given) {
  const auto usage = [](std::string error) -> Command { return UsageError{std::move(error)}; };
  const bool track = scan.has(rowOf("track"));
  MountCommand mount = given.mount;
  mount.comet = cometQuery(scan, given);
  mount.serverGiven = scan.has(rowOf("indi"));
  mount.track = track;
  mount.dryRun = scan.has(rowOf("dry-run"));
  mount.unpark = scan.has(rowOf("unpark"));
  mount.minAltitudeDeg = given.night.minAltitudeDeg;
  mount.slewTimeoutSeconds = given.update.transferTimeoutSeconds;
  if (scan.has(rowOf("for"))) {
    if (!(given.forDays > 0.0 && given.forDays <= 31.0)) {
      return usage("--for with --track takes a duration up to 31 days, not '" + shown(given.forText) + "'");
    }
    mount.forSeconds = given.forDays * 86400.0;
  }
  // The site of --site alone: without one the mount's own.
  if (scan.has(rowOf("site"))) {
    auto site = siteRequest(given.siteText, "--site");
    if (auto* error = std::get_if<UsageError>(&site)) return *error;
    mount.site = std::get<SiteRequest>(std::move(site));
    mount.site->observatoryCodesFile = given.obscodesFile;
  }
  mount.motion = motionOf(scan, given);
  return mount;
}

Command dialogueCommand(const Scan& scan, const Given& given) {
  if (scan.has(rowOf("comet"))) return DialogueCommand{Equinox::J2000, HyperbolaPolicy::Solve, cometQuery(scan, given)};
  const HyperbolaPolicy hyperbolas =
      scan.has(rowOf("hyperbolic")) ? HyperbolaPolicy::Solve : HyperbolaPolicy::OutOfRange;
  return DialogueCommand{given.equinox, hyperbolas, std::nullopt};
}

}  // namespace

Command parseArguments(int argc, char** argv, const ClockSource& readClock, const char* siteDefault,
                       const LocalTimeSource& localTime, const char* zoneDefault) {
  LazyClock clock(readClock);
  Scan scan;
  Given given;
  if (auto error = scanOptions(argc, argv, scan, given, clock)) return UsageError{std::move(*error)};
  if (scan.positional < argc) return UsageError{"unexpected argument '" + shown(argv[scan.positional]) + "'"};
  unsigned command = kDialogue;
  for (std::size_t i = 0; i < kRowCount; ++i) {
    if (scan.has(i) && kRows[i].asks > command) command = kRows[i].asks;
  }
  // --export with a table writes the table's comet's elements beside it.
  if (command == kExport && scan.has(rowOf("from"))) command = kTable;
  if (command == kHelp) return HelpCommand{};
  if (command == kVersion) return VersionCommand{};
  if (auto error = refusal(command, scan)) return UsageError{std::move(*error)};
  if (auto error = conflict(command, scan)) return UsageError{std::move(*error)};
  switch (command) {
    case kUpdate:
      if (!given.update.stars && (scan.has(rowOf("stars")) || scan.has(rowOf("stars-url"))))
        return UsageError{std::string(scan.has(rowOf("stars")) ? "--stars" : "--stars-url") +
                          " goes with --update stars"};
      if (given.update.stars && (scan.has(rowOf("elements-url")) || scan.has(rowOf("obscodes-url"))))
        return UsageError{"--update stars fetches the stars alone: --elements-url and --obscodes-url go with --update"};
      return given.update;
    case kNight: return nightCommand(scan, given, clock, siteDefault, localTime, zoneDefault);
    case kFit: return fitCommand(scan, given);
    case kExport: return exportCommand(scan, given, clock);
    case kMount: return mountCommand(scan, given);
    case kTable: return tableCommand(scan, given, clock, siteDefault, localTime, zoneDefault);
    default: return dialogueCommand(scan, given);
  }
}

std::optional<IndiServer> parseIndiServer(std::string_view text) {
  IndiServer server;
  const std::size_t colon = text.rfind(':');
  std::string_view host = text.substr(0, colon);
  if (colon != std::string_view::npos) {
    const std::string_view port = text.substr(colon + 1);
    long number = 0;
    for (const char c : port) {
      if (c < '0' || c > '9') return std::nullopt;
      number = std::min(number * 10 + (c - '0'), 65536L);
    }
    if (port.empty() || number < 1 || number > 65535) return std::nullopt;
    server.port = static_cast<int>(number);
  }
  // A host name or an IPv4 address: letters, digits, dots and hyphens.
  if (host.empty() || host.size() > 253) return std::nullopt;
  for (const char c : host) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
    if (!allowed) return std::nullopt;
  }
  server.host = host;
  return server;
}

std::string helpText() {
  std::string text =
      "usage: cometpos [--equinox 1950|2000] [--hyperbolic]\n"
      "       cometpos --comet NAME [--elements FILE]\n"
      "       cometpos --comet NAME [--elements FILE] --from DATE\n"
      "                --to DATE|--for DURATION [--step STEP] [--csv] [--classic]\n"
      "                [--ut|--tt] [--columns LIST]\n"
      "                [--magnitude H,N|fit [--observations FILE]]\n"
      "                [--site LAT,LON[,HEIGHT]|CODE [--obscodes FILE]\n"
      "                [--local-time] [--tz ZONE]]\n"
      "                [--visible [--min-alt DEG] [--sun-below DEG]]\n"
      "                [--plot FILE.svg] [--chart FILE.svg [--field DEG]\n"
      "                [--chart-mag MAG] [--fov ARCMIN|WxH[@PA]] [--view VIEW]]\n"
      "                [--approaches [--within ARCMIN]] [--dso-mag MAG]\n"
      "                [--two-body | --nongrav A1,A2[,A3]] [--export F --output FILE]\n"
      "       cometpos --night DATE [--to DATE|--for DAYS] [--comet NAME]\n"
      "                [--min-alt DEG] [--sun-below DEG] [--local-time] [--tz ZONE]\n"
      "                [--brightest MAG] [--min-window MIN] [--csv] [--plot FILE.svg]\n"
      "                [--magnitude fit --observations FILE [--methods M]]\n"
      "                [--two-body | --nongrav A1,A2[,A3]]\n"
      "       cometpos --comet NAME --observations FILE --fit [--methods M] [--csv]\n"
      "                [--fit-split perihelion] [--fit-from DATE] [--fit-to DATE]\n"
      "                [--observer-offsets] [--residuals] [--plot F [--plot-time]]\n"
      "       cometpos --export FORMAT [--comet NAME] [--at DATE] [--output FILE]\n"
      "       cometpos --goto --comet NAME [--site ...] [--indi HOST[:PORT]]\n"
      "                [--mount NAME] [--unpark] [--dry-run] [--min-alt DEG]\n"
      "                [--sun-keepout DEG] [--timeout S] [--track [--for DURATION]\n"
      "                [--recenter ARCSEC] [--recenter-every MIN]]\n"
      "       cometpos --update [stars] [--timeout SECONDS] [--elements-url URL]\n"
      "                [--obscodes-url URL] [--stars-url URL|--stars FILE|DIR]\n"
      "       cometpos --help | --version\n"
      "\n"
      "Where a comet stands in the sky. Asks on standard input for the perihelion\n"
      "date (YEAR, MONTH, DAY: fractional day, proleptic Gregorian, TT), q (AU), e,\n"
      "w, \u03A9, i (degrees), then for dates (ANOTHER (Y/N): Y or y goes on), and writes\n"
      "RA and Dec of J2000.0 (astrometric, no light time) and the distances from\n"
      "the Earth and the Sun, also appended to printer.txt; OUT OF RANGE if none.\n"
      "\n";
  // Each option's lines: its heading in a column of 21, then its text.
  const auto addLine = [&text](std::string_view heading, std::string_view line) {
    text += "  ";
    text += heading;
    text.append(heading.size() < 21 ? 21 - heading.size() : 1, ' ');
    text += line;
    text += '\n';
  };
  const auto addOption = [&addLine](const OptionRow& row) {
    std::string heading = (row.letter ? std::string("-") + row.letter + ", " : "") + "--" + std::string(row.name);
    if (takesValue(row)) heading += " " + std::string(valueName(row));
    for (std::string_view rest = row.help; !rest.empty();) {
      const std::size_t end = rest.find('\n');
      std::string_view line = rest.substr(0, end);
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      if (const std::size_t tab = line.find('\t'); tab != std::string_view::npos) {
        heading = line.substr(0, tab);
        line.remove_prefix(tab + 1);
      }
      addLine(heading, line);
      heading.clear();
    }
  };
  // The commands' options first, then those of the program's own help and version.
  for (const OptionRow& row : kRows) {
    if (!(row.asks & (kHelp | kVersion))) addOption(row);
  }
  for (const OptionRow& row : kRows) {
    if (row.asks & (kHelp | kVersion)) addOption(row);
  }
  // The columns' names, as many a line as 80 columns take.
  text += '\n';
  std::string line = "Columns (* with a site):";
  for (const TableColumn& column : kTableColumns) {
    const std::size_t size = column.name.size() + (column.siteOnly ? 1 : 0);
    if (line.size() + 1 + size > 80) {
      text += line;
      text += '\n';
      line.clear();
      line.push_back(' ');  // the next line indented by two blanks
    }
    line += ' ';
    line += column.name;
    if (column.siteOnly) line += '*';
  }
  text += line;
  text += '\n';
  text += '\n';
  text += conflictHelpLines();
  text +=
      "\n"
      "Long options may be shortened to a beginning no other option shares, or\n"
      "that only longer names built on one option's share (--ele: --elements).\n"
      "Exit status: 0 done, 1 input ended early or a file failed, 2 bad usage.\n";
  return text;
}

namespace {

// The commands of a set as the conflicts name them: "table", "night",
// "export", "fit", "goto", "update".
std::vector<std::string> commandNames(unsigned commands) {
  std::vector<std::string> names;
  for (const auto& [bit, name] : {std::pair{kTable, "table"}, std::pair{kNight, "night"},
                                  std::pair{kExport, "export"}, std::pair{kFit, "fit"},
                                  std::pair{kMount, "goto"}, std::pair{kUpdate, "update"}}) {
    if (commands & bit) names.emplace_back(name);
  }
  return names;
}

}  // namespace

std::vector<OptionConflict> optionConflicts() {
  std::vector<OptionConflict> conflicts;
  for (const Conflict& c : kConflicts) {
    conflicts.push_back({{std::string(c.first), std::string(c.second)}, false, commandNames(c.commands),
                         conflictMessage(c)});
  }
  for (const Requirement& r : kRequirements) {
    OptionConflict conflict{{}, true, commandNames(r.commands), requirementMessage(r)};
    for (const std::uint64_t rows : {r.options, r.needs}) {
      for (std::size_t i = 0; i < kRowCount; ++i) {
        if (rows >> i & 1) conflict.options.emplace_back(kRows[i].name);
      }
    }
    conflicts.push_back(std::move(conflict));
  }
  return conflicts;
}

namespace {

// Words wrapped into lines of at most 80 columns, the first beginning with
// `first`, the others indented by four blanks (an option's lines begin
// with two).
std::string wrapped(std::string_view first, const std::vector<std::string>& words) {
  std::string text, line(first);
  for (const std::string& word : words) {
    if (line.size() + 1 + word.size() > 80) {
      text += line + '\n';
      line = "   ";
    }
    line += ' ' + word;
  }
  return text + line + '\n';
}

// The words of a text, split at its blanks.
void addWords(std::vector<std::string>& words, std::string_view text) {
  for (const std::string_view word : itemsOf(text, ' ')) words.emplace_back(word);
}

}  // namespace

std::string conflictHelpLines() {
  // Each option with the partners of the rows not yet listed, in the order
  // the options first appear: "--a and --b or --c; ...".
  std::vector<std::string_view> order;
  for (const Conflict& c : kConflicts) {
    for (const std::string_view name : {c.first, c.second}) {
      if (std::find(order.begin(), order.end(), name) == order.end()) order.push_back(name);
    }
  }
  std::vector<bool> listedRow(std::size(kConflicts), false);
  std::vector<std::string> groups;
  for (const std::string_view name : order) {
    std::vector<std::string> partners;
    for (std::size_t i = 0; i < std::size(kConflicts); ++i) {
      const Conflict& c = kConflicts[i];
      if (listedRow[i] || (c.first != name && c.second != name)) continue;
      listedRow[i] = true;
      const std::string partner = "--" + std::string(c.first == name ? c.second : c.first);
      if (std::find(partners.begin(), partners.end(), partner) == partners.end()) partners.push_back(partner);
    }
    if (!partners.empty()) groups.push_back("--" + std::string(name) + " and " + listed(partners, " or "));
  }
  std::vector<std::string> words;
  for (std::size_t i = 0; i < groups.size(); ++i) addWords(words, groups[i] + (i + 1 < groups.size() ? ";" : "."));
  std::string text = wrapped("Not together:", words);
  // The requirements, those of the same options one item: the same needs
  // of several commands once, different needs of the same commands joined
  // ("--a with --b and --c"), options of the same needs and commands
  // together ("--a and --b with --c"); with the commands that have them
  // when others take the options too.
  struct Item {
    std::uint64_t options;
    std::vector<std::uint64_t> needs;  // each one of them needed
    unsigned commands;
  };
  std::vector<Item> items;
  for (const Requirement& r : kRequirements) {
    const auto same = std::find_if(items.begin(), items.end(), [&r](const Item& i) {
      return i.options == r.options && i.needs.size() == 1 && i.needs.front() == r.needs;
    });
    const auto joined = std::find_if(items.begin(), items.end(), [&r](const Item& i) {
      return i.options == r.options && i.commands == r.commands;
    });
    const auto grouped = std::find_if(items.begin(), items.end(), [&r](const Item& i) {
      return i.needs.size() == 1 && i.needs.front() == r.needs && i.commands == r.commands;
    });
    if (same != items.end()) {
      same->commands |= r.commands;
    } else if (joined != items.end()) {
      joined->needs.push_back(r.needs);
    } else if (grouped != items.end()) {
      grouped->options |= r.options;
    } else {
      items.push_back({r.options, {r.needs}, r.commands});
    }
  }
  words.clear();
  for (std::size_t i = 0; i < items.size(); ++i) {
    std::vector<std::string> needs;
    for (const std::uint64_t rows : items[i].needs) needs.push_back(namesOf(rows, " or "));
    std::string item = namesOf(items[i].options, " and ") + " with " + listed(needs, " and ");
    unsigned takenBy = 0;
    for (std::size_t row = 0; row < kRowCount; ++row) {
      if (items[i].options >> row & 1) takenBy |= kRows[row].takenBy;
    }
    if (takenBy & ~items[i].commands) {
      std::vector<std::string> commands;
      for (const std::string& name : commandNames(items[i].commands)) {
        commands.push_back(name == "table" ? "a table" : "--" + name);
      }
      item += " (" + listed(commands, ", ") + ")";
    }
    addWords(words, item + (i + 1 < items.size() ? ";" : "."));
  }
  return text + wrapped("Only with others:", words);
}

std::string conflictManualLines() {
  // Each refusal as the program words it, a '-' escaped as roff has it.
  // A message two rows share is listed once.
  std::string text;
  std::vector<std::string> messages;
  for (const OptionConflict& conflict : optionConflicts()) {
    if (std::find(messages.begin(), messages.end(), conflict.message) != messages.end()) continue;
    messages.push_back(conflict.message);
    text += ".IP \\(bu 2\n";
    for (const char c : conflict.message) {
      if (c == '-') text += '\\';
      text += c;
    }
    text += '\n';
  }
  return text;
}

std::vector<ShellOption> shellOptions() {
  std::vector<ShellOption> options;
  for (const OptionRow& row : kRows) {
    ShellOption option{std::string(row.name), row.letter, takesValue(row), std::string(valueName(row)), {},
                       row.list, row.completes, std::string(row.word)};
    const std::string_view dateWords = row.asks == kNight ? kNightWords : kDateWords;
    const std::string_view words = row.completes == ValueCompletion::DateWord ? dateWords : row.choices;
    if (!words.empty()) {
      for (const std::string_view word : itemsOf(words, '|')) option.choices.emplace_back(word);
    }
    options.push_back(std::move(option));
  }
  return options;
}

}  // namespace cometpos

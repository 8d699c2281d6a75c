#include "cli/options.h"

#include <getopt.h>

#include <cmath>
#include <string_view>
#include <vector>

#include "calendar/civil_date.h"
#include "cli/step_text.h"
#include "table/ephemeris.h"
#include "text/number_parse.h"
#include "text/printable.h"

namespace cometpos {

const char* const kHelpText =
    "usage: cometpos [--equinox 1950|2000] [--hyperbolic]\n"
    "       cometpos --comet NAME [--elements FILE]\n"
    "       cometpos --comet NAME [--elements FILE] --from DATE --to DATE\n"
    "                [--step STEP] [--csv] [--classic] [--magnitude H,N]\n"
    "                [--site LAT,LON[,HEIGHT]|CODE [--obscodes FILE]]\n"
    "                [--visible [--min-alt DEG] [--sun-below DEG]]\n"
    "                [--plot FILE.svg] [--chart FILE.svg [--field DEG]\n"
    "                [--chart-mag MAG]]\n"
    "       cometpos --night DATE [--comet NAME] [--min-alt DEG] [--sun-below DEG]\n"
    "                [--local-time] [--brightest MAG] [--min-window MIN] [--csv]\n"
    "       cometpos --update [--timeout SECONDS] [--elements-url URL]\n"
    "                [--obscodes-url URL]\n"
    "       cometpos --help | --version\n"
    "\n"
    "Where a comet stands in the sky. Asks on standard input for the perihelion\n"
    "date (YEAR, MONTH, DAY: fractional day, proleptic Gregorian, TT), q (AU), e,\n"
    "w, \u03A9, i (degrees), then for dates (ANOTHER (Y/N): Y or y goes on), and writes\n"
    "RA and Dec of J2000.0 (astrometric, no light time) and the distances from\n"
    "the Earth and the Sun, also appended to printer.txt; OUT OF RANGE if none.\n"
    "\n"
    "  --equinox 1950|2000  the typed w, \u03A9, i refer to the ecliptic and equinox\n"
    "                       of 1950.0 (the default) or of J2000.0\n"
    "  --hyperbolic         solve hyperbolic orbits far from perihelion too\n"
    "  --comet NAME         elements of NAME from the Minor Planet Center's one-line\n"
    "                       file (CometEls.txt); J2000.0, --hyperbolic. A name, a\n"
    "                       part of one comet's name, a designation with or without\n"
    "                       its blank or packed: \"12P\", \"Pons-Brooks\", \"C/2023A3\"\n"
    "  --elements FILE      that file (default CometEls.txt of the working\n"
    "                       directory, else of the data folder)\n"
    "  --from DATE          a table on standard output instead, from DATE (TT):\n"
    "                       YYYY-MM-DD, YYYY-M-D, YYYY-MM-DDTHH:MM[:SS] (or a blank\n"
    "                       for the T), today, tomorrow, now\n"
    "  --to DATE            to DATE, included when a step ends on it\n"
    "  --step STEP          the step: a number with d (days, the default), h, m or\n"
    "                       s: 1, 0.5d, 1h, 10m, 30s\n"
    "  --csv                the table as CSV\n"
    "  --classic            the dialogue's figures (no light time) in the table\n"
    "  --magnitude H,N      m1 from these H and n instead of the file's\n"
    "  --chart FILE.svg     also a finder chart of the table's track on the stars\n"
    "                       (stereographic, north up, east left), --field DEG wide\n"
    "                       (10 to 120; fitted), stars to --chart-mag MAG (6.5)\n"
    "  --plot FILE.svg      also a graph of m1 and the elongation against the date\n"
    "  --site LAT,LON[,H]   the table seen from a site: degrees north and east (or\n"
    "                       N/S/E/W after them), metres high: 48.21N,16.37E,200;\n"
    "  --site CODE          or an MPC observatory code (568); default $COMETPOS_SITE.\n"
    "                       Topocentric, dates UT (may end in Z); altitude, azimuth,\n"
    "                       airmass, the Sun's altitude, the Moon's\n"
    "  --obscodes FILE      the list of observatory codes (default ObsCodes.html)\n"
    "  --visible            only the rows where the comet is at --min-alt or higher\n"
    "                       and the Sun at --sun-below or lower\n"
    "  --night DATE         the site's night from DATE's evening: Sun, twilights, the\n"
    "                       comet's rise, culmination, set, windows, Moon; without\n"
    "                       --comet the file's comets seen that night\n"
    "  --min-alt DEG        the comet at DEG or higher (default 10)\n"
    "  --sun-below DEG      the Sun at DEG or lower (default -12)\n"
    "  --local-time         the night's times in the zone of TZ\n"
    "  --brightest MAG      the night's list: m1 MAG or brighter (default 12)\n"
    "  --min-window MIN     the night's list: windows MIN minutes or longer (15)\n"
    "  --update             download CometEls.txt and ObsCodes.html from\n"
    "                       www.minorplanetcenter.net/iau/ into the data folder,\n"
    "                       $XDG_DATA_HOME/cometpos (~/.local/share/cometpos)\n"
    "  --timeout SECONDS    each download's limit (default 120)\n"
    "  --elements-url URL   with --update: the element file from a mirror instead\n"
    "  --obscodes-url URL   with --update: the list of observatory codes from one\n"
    "  -h, --help           this text\n"
    "  --version            the program's version\n"
    "\n"
    "Long options may be shortened to a beginning no other option shares, or\n"
    "that only longer names built on one option's share (--ele: --elements).\n"
    "Exit status: 0 done, 1 input ended early or a file failed, 2 bad usage.\n";

namespace {

// A number of an option within [low, high], or nothing.
std::optional<double> decimalWithin(std::string_view text, double low, double high) {
  const std::optional<double> value = parseDecimal(text);
  if (!value || !(*value >= low) || !(*value <= high)) return std::nullopt;
  return value;
}

// The longest whole transfer --timeout allows: a day.
constexpr long kMaxTransferSeconds = 86400;

// An argument as a message may quote it: on one line, nothing a terminal acts on.
std::string shown(std::string_view word) { return quotedText(word); }

enum Option {
  kHelp = 1, kVersion, kEquinox, kComet, kElements, kHyperbolic, kFrom, kTo, kStep, kCsv,
  kClassic, kUpdate, kTimeout, kMagnitude, kChart, kPlot, kField, kChartMag, kSite, kObscodes,
  kNight, kMinAlt, kSunBelow, kLocalTime, kBrightest, kMinWindow, kVisible, kElementsUrl, kObscodesUrl,
  kOptionEnd  // one past the last
};

constexpr option kOptions[] = {
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {"equinox", required_argument, nullptr, kEquinox},
    {"comet", required_argument, nullptr, kComet},
    {"elements", required_argument, nullptr, kElements},
    {"hyperbolic", no_argument, nullptr, kHyperbolic},
    {"from", required_argument, nullptr, kFrom},
    {"to", required_argument, nullptr, kTo},
    {"step", required_argument, nullptr, kStep},
    {"site", required_argument, nullptr, kSite},
    {"obscodes", required_argument, nullptr, kObscodes},
    {"csv", no_argument, nullptr, kCsv},
    {"classic", no_argument, nullptr, kClassic},
    {"update", no_argument, nullptr, kUpdate},
    {"timeout", required_argument, nullptr, kTimeout},
    {"elements-url", required_argument, nullptr, kElementsUrl},
    {"obscodes-url", required_argument, nullptr, kObscodesUrl},
    {"magnitude", required_argument, nullptr, kMagnitude},
    {"chart", required_argument, nullptr, kChart},
    {"plot", required_argument, nullptr, kPlot},
    {"field", required_argument, nullptr, kField},
    {"chart-mag", required_argument, nullptr, kChartMag},
    {"night", required_argument, nullptr, kNight},
    {"visible", no_argument, nullptr, kVisible},
    {"min-alt", required_argument, nullptr, kMinAlt},
    {"sun-below", required_argument, nullptr, kSunBelow},
    {"local-time", no_argument, nullptr, kLocalTime},
    {"brightest", required_argument, nullptr, kBrightest},
    {"min-window", required_argument, nullptr, kMinWindow},
    {nullptr, 0, nullptr, 0},
};

// The options whose names begin with `name`; the one named exactly alone
// when there is one.
std::vector<const option*> optionsNamed(std::string_view name) {
  std::vector<const option*> found;
  for (const option& known : kOptions) {
    if (!known.name) continue;
    const std::string_view full = known.name;
    if (full == name) return {&known};
    if (full.substr(0, name.size()) == name) found.push_back(&known);
  }
  return found;
}

// What is wrong with a word getopt_long did not take: an abbreviation that
// fits several options ("--c"), a value given to an option that takes none
// ("--hyperbolic=yes"), or an unknown option.
std::string unknownOptionError(std::string_view word) {
  if (word.rfind("--", 0) == 0 && word.size() > 2) {
    const std::string_view name = word.substr(2, word.find('=') - 2);
    const std::vector<const option*> named = optionsNamed(name);
    if (named.size() > 1) {
      std::string error = "option '--" + shown(name) + "' is ambiguous: it could be";
      for (std::size_t i = 0; i < named.size(); ++i) {
        error += (i == 0 ? " '--" : (i + 1 == named.size() ? "' or '--" : "', '--"));
        error += named[i]->name;
      }
      return error + "'";
    }
    if (named.size() == 1 && named.front()->has_arg == no_argument &&
        word.find('=') != std::string_view::npos) {
      return "option '--" + std::string(named.front()->name) + "' takes no value";
    }
  }
  return "unknown option '" + shown(word) + "'";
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

// The command line with each abbreviation that begins several options
// written out when one of them begins all the others ("--ele" is --elements,
// not --elements-url, as it was before that option came): getopt_long would
// call it ambiguous. Words that are an option's value are left as they are.
std::vector<std::string> withAbbreviationsResolved(int argc, char** argv) {
  std::vector<std::string> words(argv, argv + argc);
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word == "--" || word.rfind("--", 0) != 0) break;  // the options end here
    const std::size_t equals = word.find('=');
    const std::string_view name = std::string_view(word).substr(2, equals == std::string::npos ? word.npos : equals - 2);
    const option* shortest = nullptr;
    bool exact = false, nested = true;
    for (const option* o = kOptions; o->name != nullptr; ++o) {
      const std::string_view candidate = o->name;
      if (candidate.rfind(name, 0) != 0) continue;
      if (candidate == name) exact = true;
      if (!shortest || candidate.size() < std::string_view(shortest->name).size()) shortest = o;
    }
    if (!shortest) continue;
    for (const option* o = kOptions; o->name != nullptr; ++o) {
      const std::string_view candidate = o->name;
      if (candidate.rfind(name, 0) == 0 && candidate.rfind(shortest->name, 0) != 0) nested = false;
    }
    if (!exact && nested && !name.empty()) {
      words[i] = "--" + std::string(shortest->name) + (equals == std::string::npos ? "" : word.substr(equals));
    }
    if (shortest->has_arg == required_argument && equals == std::string::npos && nested) ++i;  // its value
  }
  return words;
}

}  // namespace

Command parseArguments(int argc, char** argv, const ClockReading& clock, const char* siteDefault) {
  std::vector<std::string> resolved = withAbbreviationsResolved(argc, argv);
  std::vector<char*> resolvedArgv;
  for (std::string& word : resolved) resolvedArgv.push_back(word.data());
  resolvedArgv.push_back(nullptr);
  argv = resolvedArgv.data();
  const auto usage = [](std::string error) -> Command { return UsageError{std::move(error)}; };
  bool help = false, version = false, equinoxGiven = false, elementsGiven = false;
  bool fromGiven = false, toGiven = false, stepGiven = false, csv = false, classic = false;
  bool universalDate = false;
  std::string fromText, toText;
  std::optional<std::string> siteText, obscodesFile;
  Equinox equinox = Equinox::B1950;
  HyperbolaPolicy hyperbolas = HyperbolaPolicy::OutOfRange;
  std::optional<CometQuery> comet;
  std::string elementsFile = CometQuery{}.elementsFile;
  EphemerisRange range;
  bool updateGiven = false, timeoutGiven = false;
  const char* urlGiven = nullptr;  // --elements-url or --obscodes-url: with --update only
  UpdateCommand update;
  std::optional<MagnitudeParameters> magnitude;
  PictureSettings pictures;
  bool fieldGiven = false, chartMagGiven = false;
  NightCommand night;
  bool nightGiven = false;
  const char* nightOptionGiven = nullptr;  // an option that goes with --night only
  const char* altitudeOptionGiven = nullptr;  // --min-alt or --sun-below: with --night or --visible
  bool visible = false;
  const char* listOptionGiven = nullptr;   // one that goes with the night's list only

  // The value each option was first given: the same option again must
  // repeat it.
  std::string_view given[kOptionEnd] = {};
  bool seen[kOptionEnd] = {};

  opterr = 0;
  optind = 0;  // a fresh scan, also when called more than once
  for (;;) {
    const int previous = optind == 0 ? 1 : optind;
    int index = -1;
    const int c = getopt_long(argc, argv, "+:h", kOptions, &index);
    if (c == -1) break;
    const std::string_view word = previous < argc ? argv[previous] : "";
    if (c > 0 && c < kOptionEnd && optarg) {
      if (seen[c] && given[c] != optarg) {
        return usage("--" + std::string(kOptions[index].name) + " is given twice, as '" +
                     shown(given[c]) + "' and as '" + shown(optarg) + "'");
      }
      seen[c] = true;
      given[c] = optarg;
    }
    switch (c) {
      case kHelp:
      case 'h': help = true; break;
      case kVersion: version = true; break;
      case kEquinox: {
        const std::string_view value = optarg;
        if (value != "1950" && value != "2000") {
          return usage("--equinox takes 1950 or 2000, not '" + shown(value) + "'");
        }
        equinox = value == "2000" ? Equinox::J2000 : Equinox::B1950;
        equinoxGiven = true;
        break;
      }
      case kComet:
        if (*optarg == '\0') return usage("--comet needs a name");
        comet = CometQuery{optarg, {}};
        break;
      case kElements:
        if (*optarg == '\0') return usage("--elements needs a file name");
        elementsFile = optarg;
        elementsGiven = true;
        break;
      case kHyperbolic: hyperbolas = HyperbolaPolicy::Solve; break;
      case kFrom:
      case kTo: {
        // Read once the site is known: with one the dates are UT.
        (c == kFrom ? fromText : toText) = optarg;
        (c == kFrom ? fromGiven : toGiven) = true;
        break;
      }
      case kStep: {
        const std::optional<double> step = parseStepText(optarg);
        if (!step) {
          return usage("--step takes a positive number with d (days, the default), h, m or s,"
                       " not '" + shown(optarg) + "'");
        }
        range.step = *step;
        stepGiven = true;
        break;
      }
      case kSite:
        siteText = optarg;
        break;
      case kObscodes:
        if (*optarg == '\0') return usage("--obscodes needs a file name");
        obscodesFile = optarg;
        break;
      case kCsv: csv = true; break;
      case kClassic: classic = true; break;
      case kUpdate: updateGiven = true; break;
      case kElementsUrl:
      case kObscodesUrl: {
        // Where --update fetches a file from instead of the MPC: http or https only.
        const std::string_view url = optarg;
        const char* name = c == kElementsUrl ? "--elements-url" : "--obscodes-url";
        const bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
        if (!web || url.size() > 2000 || url.find_first_of(" \t\r\n") != std::string_view::npos) {
          return usage(std::string(name) + " takes an http:// or https:// address, not '" + shown(url) + "'");
        }
        (c == kElementsUrl ? update.elementsUrl : update.observatoryCodesUrl) = url;
        urlGiven = name;
        break;
      }
      case kTimeout: {
        const std::optional<double> seconds = parseDecimal(optarg);
        if (!seconds || !(*seconds >= 1.0) || !(*seconds <= static_cast<double>(kMaxTransferSeconds)) ||
            *seconds != std::floor(*seconds)) {
          return usage("--timeout takes a whole number of seconds from 1 to " +
                       std::to_string(kMaxTransferSeconds) + ", not '" + shown(optarg) + "'");
        }
        update.transferTimeoutSeconds = static_cast<long>(*seconds);
        timeoutGiven = true;
        break;
      }
      case kMagnitude: {
        const std::string_view value = optarg;
        const std::size_t comma = value.find(',');
        const std::optional<float> h = parseNumber(value.substr(0, comma));
        const std::optional<float> n =
            comma == std::string_view::npos ? std::nullopt : parseNumber(value.substr(comma + 1));
        if (!h || !n || !(std::fabs(*h) <= 50.0f) || !(std::fabs(*n) <= 50.0f)) {
          return usage("--magnitude takes H,N (absolute magnitude and slope, each within \u00B150),"
                       " not '" + shown(value) + "'");
        }
        magnitude = MagnitudeParameters{*h, *n};
        break;
      }
      case kChart:
      case kPlot:
        if (*optarg == '\0') return usage(std::string(c == kChart ? "--chart" : "--plot") + " needs a file name");
        (c == kChart ? pictures.chartFile : pictures.plotFile) = optarg;
        break;
      case kField: {
        const std::optional<double> field = parseDecimal(optarg);
        if (!field || !(*field >= 10.0 && *field <= 120.0)) {
          return usage("--field takes degrees from 10 to 120, not '" + shown(optarg) + "'");
        }
        pictures.fieldDeg = *field;
        fieldGiven = true;
        break;
      }
      case kChartMag: {
        const std::optional<double> mag = parseDecimal(optarg);
        if (!mag || !(*mag >= -2.0 && *mag <= 6.5)) {
          return usage("--chart-mag takes a magnitude from -2 to 6.5 (the catalogue's faintest), not '" +
                       shown(optarg) + "'");
        }
        pictures.limitingMag = *mag;
        chartMagGiven = true;
        break;
      }
      case kNight: {
        const std::optional<double> date = parseDateText(optarg, clock);
        if (!date) {
          return usage(std::string("--night takes a date as ") + kDateTextForms + ", not '" + shown(optarg) + "'");
        }
        night.dateDays = std::floor(*date);
        nightGiven = true;
        break;
      }
      case kMinAlt:
      case kSunBelow: {
        const std::optional<double> degrees = decimalWithin(optarg, -90.0, 90.0);
        const char* name = c == kMinAlt ? "--min-alt" : "--sun-below";
        if (!degrees) return usage(std::string(name) + " takes degrees from -90 to 90, not '" + shown(optarg) + "'");
        (c == kMinAlt ? night.night.minAltitudeDeg : night.night.sunBelowDeg) = *degrees;
        altitudeOptionGiven = name;
        break;
      }
      case kVisible: visible = true; break;
      case kLocalTime:
        night.localTime = true;
        nightOptionGiven = "--local-time";
        break;
      case kBrightest: {
        const std::optional<double> limit = decimalWithin(optarg, -30.0, 40.0);
        if (!limit) return usage("--brightest takes a magnitude from -30 to 40, not '" + shown(optarg) + "'");
        night.list.brightestMagnitude = *limit;
        listOptionGiven = "--brightest";
        break;
      }
      case kMinWindow: {
        const std::optional<double> minutes = decimalWithin(optarg, 0.0, 1440.0);
        if (!minutes) return usage("--min-window takes minutes from 0 to 1440, not '" + shown(optarg) + "'");
        night.list.minWindowMinutes = *minutes;
        listOptionGiven = "--min-window";
        break;
      }
      case ':': return usage("option '" + shown(word) + "' needs a value");
      default: return usage(unknownOptionError(word));
    }
  }
  if (optind < argc) return usage("unexpected argument '" + shown(argv[optind]) + "'");
  if (help) return HelpCommand{};
  if (version) return VersionCommand{};
  if (updateGiven) {
    if (comet || elementsGiven || equinoxGiven || hyperbolas != HyperbolaPolicy::OutOfRange ||
        fromGiven || toGiven || stepGiven || csv || classic || magnitude || !pictures.chartFile.empty() ||
        !pictures.plotFile.empty() || fieldGiven || chartMagGiven || nightGiven || nightOptionGiven ||
        altitudeOptionGiven || visible || listOptionGiven) {
      return usage("--update takes no other option but --timeout, --elements-url and --obscodes-url");
    }
    return update;
  }
  if (timeoutGiven) return usage("--timeout goes with --update");
  if (urlGiven) return usage(std::string(urlGiven) + " goes with --update");
  if (nightGiven) {
    if (fromGiven || toGiven || stepGiven) return usage("--night and a table (--from, --to, --step) do not go together");
    if (visible) return usage("--visible goes with a table: the night has its windows already");
    if (equinoxGiven || classic || magnitude || hyperbolas != HyperbolaPolicy::OutOfRange ||
        !pictures.chartFile.empty() || !pictures.plotFile.empty() || fieldGiven || chartMagGiven) {
      return usage("--night takes --comet, --elements, --csv, --local-time, --min-alt, --sun-below, --brightest"
                   " and --min-window");
    }
    if (comet && listOptionGiven) {
      return usage(std::string(listOptionGiven) + " goes with the night's list (--night without --comet)");
    }
    if (!siteText && !(siteDefault && *siteDefault != '\0')) return usage("--night needs a site (--site or COMETPOS_SITE)");
    auto request = siteText ? siteRequest(*siteText, "--site") : siteRequest(siteDefault, "COMETPOS_SITE");
    if (auto* error = std::get_if<UsageError>(&request)) return *error;
    night.site = std::get<SiteRequest>(std::move(request));
    if (obscodesFile) {
      if (!std::holds_alternative<ObservatoryCode>(night.site.given)) {
        return usage("--obscodes goes with a site given by its observatory code (--site CODE)");
      }
      night.site.observatoryCodesFile = *obscodesFile;
    }
    night.comet = comet ? *comet : CometQuery{};
    night.comet.elementsFile = elementsFile;
    night.comet.elementsNamed = elementsGiven;
    night.csv = csv;
    return night;
  }
  if (altitudeOptionGiven && !visible) {
    return usage(std::string(altitudeOptionGiven) + " goes with --night or with --visible");
  }
  if (nightOptionGiven || listOptionGiven) {
    return usage(std::string(nightOptionGiven ? nightOptionGiven : listOptionGiven) + " goes with --night");
  }
  if (comet) {
    if (equinoxGiven) return usage("--equinox and --comet do not go together (--comet is J2000.0)");
    comet->elementsFile = elementsFile;
    comet->elementsNamed = elementsGiven;
  } else if (elementsGiven) {
    return usage("--elements goes with --comet");
  }
  if (fromGiven || toGiven) {
    if (!comet) return usage("a table (--from, --to) needs --comet");
    if (!fromGiven || !toGiven) return usage("a table needs both --from and --to");
    // With a site the dates are UT, "now" too; a Z says so.
    const bool withSite = !classic && (siteText || (siteDefault && *siteDefault != '\0'));
    const TimeScale dateScale = withSite ? TimeScale::ut1 : TimeScale::tt;
    struct DateOption {
      const char* name;
      const std::string* text;
      double* date;
    };
    for (const DateOption& option : {DateOption{"--from", &fromText, &range.from},
                                     DateOption{"--to", &toText, &range.to}}) {
      const auto& [name, text, date] = option;
      std::string_view written = *text;
      if (!written.empty() && (written.back() == 'Z' || written.back() == 'z')) {
        written.remove_suffix(1);
        universalDate = true;
      }
      const std::optional<double> days = parseDateText(written, clock, dateScale);
      if (!days) {
        return usage(std::string(name) + " takes a date as " + kDateTextForms + ", not '" +
                     shown(*text) + "'");
      }
      *date = *days;
    }
    if (range.to < range.from) return usage("--to is before --from");
    if (ephemerisRows(range) > kMaxEphemerisRows) {
      return usage("the table would have more than " + std::to_string(kMaxEphemerisRows) + " rows");
    }
    const bool picture = !pictures.chartFile.empty() || !pictures.plotFile.empty();
    if ((fieldGiven || chartMagGiven) && pictures.chartFile.empty()) {
      return usage("--field and --chart-mag go with --chart");
    }
    if (picture && pictures.chartFile == pictures.plotFile) {
      return usage("--chart and --plot name the same file");
    }
    if (picture && ephemerisRows(range) > kMaxPictureRows) {
      return usage("a table with --chart or --plot may have at most " + std::to_string(kMaxPictureRows) +
                   " rows (a longer --step gives fewer)");
    }
    TableCommand table{*comet, range, csv, classic ? TableEngine::Classic : TableEngine::Precise,
                       magnitude, pictures, std::nullopt, std::nullopt};
    if (classic && siteText) return usage("--site and --classic do not go together (the classic place is geocentric)");
    if (!classic && (siteText || (siteDefault && *siteDefault != '\0'))) {
      auto request = siteText ? siteRequest(*siteText, "--site") : siteRequest(siteDefault, "COMETPOS_SITE");
      if (auto* error = std::get_if<UsageError>(&request)) return *error;
      table.site = std::get<SiteRequest>(std::move(request));
    }
    if (obscodesFile) {
      if (!table.site || !std::holds_alternative<ObservatoryCode>(table.site->given)) {
        return usage("--obscodes goes with a site given by its observatory code (--site CODE)");
      }
      table.site->observatoryCodesFile = *obscodesFile;
    }
    if (visible) {
      if (!table.site) return usage("--visible needs a site (--site or COMETPOS_SITE)");
      table.visible = VisibleRows{night.night.minAltitudeDeg, night.night.sunBelowDeg};
    }
    if (universalDate && classic) return usage("a date ending in Z (UT) does not go with --classic (its dates are TT)");
    if (universalDate && !table.site) {
      return usage("a date ending in Z (UT) needs a site (--site or COMETPOS_SITE): without one the dates are TT");
    }
    return table;
  }
  if (siteText || obscodesFile) return usage("--site and --obscodes go with a table (--from and --to)");
  if (visible) return usage("--visible goes with a table (--from and --to) seen from a site");
  if (stepGiven || csv) return usage("--step and --csv go with --from and --to");
  if (!pictures.chartFile.empty() || !pictures.plotFile.empty() || fieldGiven || chartMagGiven) {
    return usage("--chart, --plot, --field and --chart-mag go with a table (--from and --to)");
  }
  if (classic) return usage("--classic goes with a table (--from and --to): the dialogue is classic");
  if (magnitude) return usage("--magnitude goes with a table (--from, --to)");
  if (comet) return DialogueCommand{Equinox::J2000, HyperbolaPolicy::Solve, comet};
  return DialogueCommand{equinox, hyperbolas, std::nullopt};
}

}  // namespace cometpos

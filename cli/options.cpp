#include "cli/options.h"

#include <getopt.h>

#include <cmath>
#include <string_view>
#include <vector>

#include "calendar/civil_date.h"
#include "table/ephemeris.h"
#include "text/number_parse.h"
#include "text/printable.h"

namespace cometpos {

const char* const kHelpText =
    "usage: cometpos [--equinox 1950|2000] [--hyperbolic]\n"
    "       cometpos --comet NAME [--elements FILE]\n"
    "       cometpos --comet NAME [--elements FILE] --from DATE --to DATE\n"
    "                [--step DAYS] [--csv] [--classic]\n"
    "                [--site LAT,LON[,HEIGHT]|CODE [--obscodes FILE]]\n"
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
    "  --comet NAME         elements of NAME (\"12P\", \"C/2023 A3\") from the Minor\n"
    "                       Planet Center's one-line file; J2000.0, --hyperbolic\n"
    "  --elements FILE      that file (default CometEls.txt)\n"
    "  --from, --to DATE    a table on standard output instead, YYYY-MM-DD[THH:MM]\n"
    "  --step DAYS, --csv   (TT) every DAYS days (default 1), as text or CSV\n"
    "  --classic            the dialogue's figures (no light time) in the table\n"
    "  --site LAT,LON[,H]   the table seen from a site (48.21N,16.37E,200: degrees\n"
    "  --site CODE          and metres; or an MPC observatory code, 568; default\n"
    "                       $COMETPOS_SITE): topocentric, dates UT (may end in Z),\n"
    "                       altitude, azimuth, airmass, the Sun's altitude\n"
    "  --obscodes FILE      the list of observatory codes (default ObsCodes.html)\n"
    "\n"
    "Long options may be shortened to a beginning no other option shares.\n"
    "Exit status: 0 done, 1 input ended early or a file failed, 2 bad usage.\n";

namespace {

// An argument as a message may quote it: on one line, nothing a terminal acts on.
std::string shown(std::string_view word) { return quotedText(word); }

enum Option {
  kHelp = 1, kVersion, kEquinox, kComet, kElements, kHyperbolic, kFrom, kTo, kStep, kSite, kObscodes, kCsv, kClassic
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

// A table's date: YYYY-MM-DD[THH:MM[:SS]] with a Z (UT) after it or not;
// days from 2000 January 1, 0h.
std::optional<double> parseTableDate(std::string_view text, bool& universal) {
  universal = !text.empty() && (text.back() == 'Z' || text.back() == 'z');
  if (universal) text.remove_suffix(1);
  double seconds = 0.0;
  const std::size_t t = text.find_first_of("Tt");
  if (t != std::string_view::npos && text.size() == t + 9 && text[t + 6] == ':') {
    const std::string_view ss = text.substr(t + 7);
    if (ss[0] < '0' || ss[0] > '5' || ss[1] < '0' || ss[1] > '9') return std::nullopt;
    seconds = (ss[0] - '0') * 10 + (ss[1] - '0');
    text.remove_suffix(3);
  }
  const std::optional<double> date = parseIsoDate(text);
  if (!date) return std::nullopt;
  return *date + seconds / 86400.0;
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

}  // namespace

Command parseArguments(int argc, char** argv, const char* siteDefault) {
  const auto usage = [](std::string error) -> Command { return UsageError{std::move(error)}; };
  bool help = false, version = false, equinoxGiven = false, elementsGiven = false;
  bool fromGiven = false, toGiven = false, stepGiven = false, csv = false, classic = false;
  bool universalDate = false;
  std::optional<std::string> siteText, obscodesFile;
  Equinox equinox = Equinox::B1950;
  HyperbolaPolicy hyperbolas = HyperbolaPolicy::OutOfRange;
  std::optional<CometQuery> comet;
  std::string elementsFile = CometQuery{}.elementsFile;
  EphemerisRange range;

  // The value each option was first given: the same option again must
  // repeat it.
  std::string_view given[kCsv + 1] = {};
  bool seen[kCsv + 1] = {};

  opterr = 0;
  optind = 0;  // a fresh scan, also when called more than once
  for (;;) {
    const int previous = optind == 0 ? 1 : optind;
    int index = -1;
    const int c = getopt_long(argc, argv, "+:", kOptions, &index);
    if (c == -1) break;
    const std::string_view word = previous < argc ? argv[previous] : "";
    if (c > 0 && c <= kCsv && optarg) {
      if (seen[c] && given[c] != optarg) {
        return usage("--" + std::string(kOptions[index].name) + " is given twice, as '" +
                     shown(given[c]) + "' and as '" + shown(optarg) + "'");
      }
      seen[c] = true;
      given[c] = optarg;
    }
    switch (c) {
      case kHelp: help = true; break;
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
        bool universal = false;
        const std::optional<double> date = parseTableDate(optarg, universal);
        const char* name = c == kFrom ? "--from" : "--to";
        if (!date) {
          return usage(std::string(name) + " takes a date YYYY-MM-DD[THH:MM[:SS]][Z], not '" +
                       shown(optarg) + "'");
        }
        universalDate = universalDate || universal;
        (c == kFrom ? range.from : range.to) = *date;
        (c == kFrom ? fromGiven : toGiven) = true;
        break;
      }
      case kStep: {
        const std::optional<double> step = parseDecimal(optarg);
        if (!step || !(*step > 0.0) || !std::isfinite(*step)) {
          return usage("--step takes a positive number of days, not '" + shown(optarg) + "'");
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
      case ':': return usage("option '" + shown(word) + "' needs a value");
      default: return usage(unknownOptionError(word));
    }
  }
  if (optind < argc) return usage("unexpected argument '" + shown(argv[optind]) + "'");
  if (help) return HelpCommand{};
  if (version) return VersionCommand{};
  if (comet) {
    if (equinoxGiven) return usage("--equinox and --comet do not go together (--comet is J2000.0)");
    comet->elementsFile = elementsFile;
  } else if (elementsGiven) {
    return usage("--elements goes with --comet");
  }
  if (fromGiven || toGiven) {
    if (!comet) return usage("a table (--from, --to) needs --comet");
    if (!fromGiven || !toGiven) return usage("a table needs both --from and --to");
    if (range.to < range.from) return usage("--to is before --from");
    if (ephemerisRows(range) > kMaxEphemerisRows) {
      return usage("the table would have more than " + std::to_string(kMaxEphemerisRows) + " rows");
    }
    TableCommand table{*comet, range, csv, classic ? TableEngine::Classic : TableEngine::Precise, std::nullopt};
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
    if (universalDate && classic) return usage("a date ending in Z (UT) does not go with --classic (its dates are TT)");
    if (universalDate && !table.site) {
      return usage("a date ending in Z (UT) needs a site (--site or COMETPOS_SITE): without one the dates are TT");
    }
    return table;
  }
  if (siteText || obscodesFile) return usage("--site and --obscodes go with a table (--from and --to)");
  if (stepGiven || csv) return usage("--step and --csv go with --from and --to");
  if (classic) return usage("--classic goes with a table (--from and --to): the dialogue is classic");
  if (comet) return DialogueCommand{Equinox::J2000, HyperbolaPolicy::Solve, comet};
  return DialogueCommand{equinox, hyperbolas, std::nullopt};
}

}  // namespace cometpos

/*
 * Turns argv into a ParsedArguments and holds the help text. parseArguments lets getopt_long walk
 * the words, fills RunOptions and a few local flags, and returns at the first bad word with the
 * action Usage and a one-line error. Rules that span several options wait until the scan is over,
 * so the order of typing does not matter to them. The scan works through getopt's global
 * variables, so two scans must not run at the same time.
 */
#include "app/options.h"

#include <getopt.h>

#include <string_view>

namespace cometpos {

const char* const kHelpText =
    "usage: cometpos [--equinox 1950|2000] [--hyperbolic]\n"
    "       cometpos --comet NAME [--elements FILE]\n"
    "       cometpos --help | --version\n"
    "\n"
    "Where a comet stands in the sky. Asks on standard input for the perihelion\n"
    "date (YEAR, MONTH, DAY: fractional day, proleptic Gregorian, TT), q (AU), e,\n"
    "w, \u03A9 and i (degrees), then for one date after another (ANOTHER (Y/N): Y or y\n"
    "goes on). For each date: right ascension and declination of J2000.0\n"
    "(astrometric, no light time) and the distances from the Earth and the Sun,\n"
    "on standard output and appended to printer.txt; OUT OF RANGE when the orbit\n"
    "cannot be solved for that date.\n"
    "\n"
    "  --equinox 1950|2000  the typed w, \u03A9, i refer to the ecliptic and equinox\n"
    "                       of 1950.0 (the default) or of J2000.0\n"
    "  --hyperbolic         solve hyperbolic orbits far from perihelion too\n"
    "  --comet NAME         elements of NAME (\"12P\", \"C/2023 A3\") from the Minor\n"
    "                       Planet Center's one-line file; J2000.0, --hyperbolic\n"
    "  --elements FILE      that file (default CometEls.txt)\n"
    "\n"
    "Exit status: 0 done, 1 input ended early or a file failed, 2 bad usage.\n";

namespace {

// getopt_long returns these values, so they must stay distinct and clear of -1 (end of options),
// ':' and '?'.
enum Option { kHelp = 1, kVersion, kEquinox, kComet, kElements, kHyperbolic };

}  // namespace

ParsedArguments parseArguments(int argc, char** argv) {
  static const option kOptions[] = {
      {"help", no_argument, nullptr, kHelp},
      {"version", no_argument, nullptr, kVersion},
      {"equinox", required_argument, nullptr, kEquinox},
      {"comet", required_argument, nullptr, kComet},
      {"elements", required_argument, nullptr, kElements},
      {"hyperbolic", no_argument, nullptr, kHyperbolic},
      {nullptr, 0, nullptr, 0},
  };
  ParsedArguments parsed;
  RunOptions& o = parsed.options;
  const auto usage = [&parsed](std::string error) {
    parsed.action = ParsedArguments::Action::Usage;
    parsed.error = std::move(error);
    return parsed;
  };
  bool help = false, version = false, equinoxGiven = false, elementsGiven = false;

  opterr = 0;
  optind = 0;  // a fresh scan, also when called more than once
  for (;;) {
    // getopt_long moves optind past the option and its value, so the index is kept beforehand to
    // quote the word in an error. The 0 set above stands for a scan that begins at argv[1]: for
    // "cometpos --foo", previous is 1 and word is "--foo".
    const int previous = optind == 0 ? 1 : optind;
    // The '+' ends the scan at the first word that is not an option, and the ':' makes a missing
    // value come back as ':' instead of '?', which keeps the two error messages apart.
    const int c = getopt_long(argc, argv, "+:", kOptions, nullptr);
    if (c == -1) break;
    const std::string_view word = previous < argc ? argv[previous] : "";
    switch (c) {
      case kHelp: help = true; break;
      case kVersion: version = true; break;
      case kEquinox: {
        const std::string_view value = optarg;
        if (value != "1950" && value != "2000") {
          return usage("--equinox takes 1950 or 2000, not '" + std::string(value) + "'");
        }
        o.equinox2000 = value == "2000";
        // Set for 1950 too, although that is the default, so that typing it next to --comet is
        // still refused below.
        equinoxGiven = true;
        break;
      }
      case kComet:
        // "--comet=" has a value, an empty one, so getopt_long does not report it as missing.
        if (*optarg == '\0') return usage("--comet needs a name");
        o.comet = optarg;
        break;
      case kElements:
        if (*optarg == '\0') return usage("--elements needs a file name");
        o.elementsFile = optarg;
        elementsGiven = true;
        break;
      case kHyperbolic: o.solveHyperbolas = true; break;
      case ':': return usage("option '" + std::string(word) + "' needs a value");
      default: return usage("unknown option '" + std::string(word) + "'");
    }
  }
  if (optind < argc) return usage("unexpected argument '" + std::string(argv[optind]) + "'");
  // Errors met in the scan win over --help, and --help wins over --version; the pairing rules of
  // --comet below are not applied to either.
  if (help) {
    parsed.action = ParsedArguments::Action::Help;
    return parsed;
  }
  if (version) {
    parsed.action = ParsedArguments::Action::Version;
    return parsed;
  }
  if (o.comet) {
    if (equinoxGiven) return usage("--equinox and --comet do not go together (--comet is J2000.0)");
    o.equinox2000 = true;
    o.solveHyperbolas = true;
  } else if (elementsGiven) {
    return usage("--elements goes with --comet");
  }
  return parsed;
}

}  // namespace cometpos

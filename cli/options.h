// The command line: which command it asks for, with that command's settings.
#pragma once

#include <string>
#include <variant>

#include "observer/site.h"
#include "orbit/orbit_types.h"
#include "position/prepared_orbit.h"
#include "table/ephemeris.h"

namespace cometpos {

// A comet asked for by name from an element file.
struct CometQuery {
  std::string name;                        // --comet NAME
  std::string elementsFile = "CometEls.txt";  // --elements FILE
};

// The classic dialogue: elements typed (or read for --comet), then dates.
struct DialogueCommand {
  Equinox typedEquinox = Equinox::B1950;                     // --equinox
  HyperbolaPolicy hyperbolas = HyperbolaPolicy::OutOfRange;  // --hyperbolic, implied by --comet
  std::optional<CometQuery> comet;
};

// The observer's site as the command line gives it (--site, or the
// environment's COMETPOS_SITE when --site is not given): coordinates, or an
// observatory code still to be looked up in the list of codes (app/).
struct SiteRequest {
  std::variant<Site, ObservatoryCode> given;
  std::string source = "--site";     // "--site" or "COMETPOS_SITE", for messages
  std::string observatoryCodesFile;  // --obscodes FILE; empty: the usual place
};

// A table of dates on standard output (--comet with --from and --to).
struct TableCommand {
  CometQuery comet;
  EphemerisRange range;  // days from 2000 January 1, 0h (TT; UT with a site)
  bool csv = false;
  TableEngine engine = TableEngine::Precise;  // --classic: the dialogue's figures
  std::optional<SiteRequest> site;            // the place seen from the site, alt/az
};

struct HelpCommand {};
struct VersionCommand {};

// A command line that asks for nothing the program does: one line saying
// what is wrong, without "cometpos: ".
struct UsageError {
  std::string message;
};

using Command =
    std::variant<DialogueCommand, TableCommand, HelpCommand, VersionCommand, UsageError>;

// Reads the command line in the Unix way (getopt_long: "--opt value" and
// "--opt=value", unambiguous abbreviations). Nothing is opened or touched.
// siteDefault is the environment's COMETPOS_SITE (nullptr when unset): the
// site of a table that has no --site.
Command parseArguments(int argc, char** argv, const char* siteDefault = nullptr);

// The text of --help.
extern const char* const kHelpText;

}  // namespace cometpos

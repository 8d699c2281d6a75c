#pragma once

#include <optional>
#include <string>

namespace cometpos {

// What the command line asks for; every option is opt-in, and none at all
// is the classic dialogue.
struct RunOptions {
  bool equinox2000 = false;      // --equinox 2000: typed angles of the ecliptic and equinox J2000.0
  bool solveHyperbolas = false;  // --hyperbolic, implied by --comet
  std::optional<std::string> comet;          // --comet NAME: elements from the file
  std::string elementsFile = "CometEls.txt";  // --elements FILE
  // --from DATE --to DATE [--step DAYS] [--csv]: a table on standard output
  // instead of the dialogue (days from 2000 January 1, 0h, TT).
  bool table = false;
  double from = 0.0, to = 0.0, step = 1.0;
  bool csv = false;
};

// The outcome of reading the command line.
struct ParsedArguments {
  enum class Action { Run, Help, Version, Usage } action = Action::Run;
  RunOptions options;
  std::string error;  // Usage: one line saying what is wrong, without "cometpos: "
};

// Reads the command line in the Unix way (getopt_long: "--opt value" and
// "--opt=value", unambiguous abbreviations). Nothing is opened or touched.
ParsedArguments parseArguments(int argc, char** argv);

// The text of --help.
extern const char* const kHelpText;

}  // namespace cometpos

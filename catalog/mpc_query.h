// Finding a comet of an element file by the name a user gives.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "catalog/mpc_file.h"

namespace cometpos {

// True when the query names the comet: case-insensitive, runs of blanks as
// one, equal to the whole name field, to the designation (the name before
// " (", or, numbered, before the "/"), or to the number with its letter
// (which names the comet, not its fragments: "73P" is not "73P-B").
bool mpcQueryMatches(const MpcNames& names, std::string_view query);

// What a search of a whole file found.
struct MpcSearch {
  enum class Result { Found, NotFound, Ambiguous, Malformed } result = Result::NotFound;
  CometRecord comet;               // Found
  std::vector<std::string> names;  // NotFound: up to ten names containing the query;
                                   // Ambiguous: every name that matched
  int lineNumber = 0;              // Malformed: the line of the comet asked for (from 1)
  std::string fault;               // Malformed: what is wrong with it
};

// Searches the file's lines for the comet the query names. Malformed lines
// are skipped unless they are the comet asked for.
MpcSearch findComet(const std::vector<MpcEntry>& file, std::string_view query);

// The same, from the text of a file.
MpcSearch findMpcComet(std::string_view fileText, std::string_view query);

// What standard error says of a search that found no comet to use, whole
// lines each beginning "cometpos: " or a list item; empty when Found. The
// query and the file's name are shown as printableText shows them (the
// query cut at 200 bytes); a list is cut at 20 names with a count of the rest.
std::string searchMessage(const MpcSearch& search, std::string_view query, std::string_view file);

// The exit status of a search: 0 found, 1 its line is malformed, 2 it names
// no comet or several.
int searchStatus(const MpcSearch& search);

}  // namespace cometpos

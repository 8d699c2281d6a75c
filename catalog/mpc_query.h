// Finding a comet of an element file by the name a user gives.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "catalog/mpc_file.h"

namespace cometpos {

// True when the query names the comet: case-insensitive, runs of blanks as
// one, equal to the whole name field, to the designation (the name before
// " (", or, numbered, before the "/"), to either written without its blanks
// ("C/2023A3"), to the packed designation of the line's first columns
// ("0012P", "CK23A030"), or to the number with its letter (which names the
// comet, not its fragments: "73P" is not "73P-B").
bool mpcQueryMatches(const MpcNames& names, std::string_view query);

// What a search of a whole file found.
struct MpcSearch {
  enum class Result { Found, NotFound, Ambiguous, Malformed } result = Result::NotFound;
  CometRecord comet;               // Found
  std::vector<std::string> names;  // NotFound: every name containing the query, once each;
                                   // Ambiguous: every name that matched
  int lineNumber = 0;              // Found, Malformed: the line of the comet asked for (from 1)
  std::string fault;               // Malformed: what is wrong with it
  std::vector<int> repeatedOn;     // Found: every line of the comet when the file has it
                                   // more than once, in the file's order; else empty
};

// Searches the lines of a file's text for the comet the query names.
// Malformed lines are skipped unless they are the comet asked for. When
// nothing matches, a query contained in the name of exactly one comet names
// it ("hale-bopp"). Lines with the same name are one comet, which the file
// sometimes repeats: the well-formed line with the latest epoch is used (the
// later line of equal epochs). Only the lines the query may name are read
// (their names; the numbers of the comet's own lines alone), so a search
// costs little more than a pass over the text.
MpcSearch findMpcComet(std::string_view fileText, std::string_view query);

// What standard error says of a search that found no comet to use, whole
// lines each beginning "cometpos: " or a list item; empty when Found. A
// query that is part of several comets' names (NotFound with names) is
// said to name each of them, and they are listed. The
// query and the file's name are shown as printableText shows them (the
// query cut at 200 bytes); the list of names that contain the query is cut
// at 10 names and that of names that match at 20, each with a count of the
// rest ("… and 59 more").
std::string searchMessage(const MpcSearch& search, std::string_view query, std::string_view file);

// What standard error notes of a search that found a comet the file has on
// several lines (which line was used); empty otherwise.
std::string searchNote(const MpcSearch& search, std::string_view file);

// The exit status of a search: 0 found, 1 its line is malformed, 2 it names
// no comet or several.
int searchStatus(const MpcSearch& search);

}  // namespace cometpos

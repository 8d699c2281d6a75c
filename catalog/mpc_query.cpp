#include "catalog/mpc_query.h"

#include <algorithm>
#include <array>

#include "text/printable.h"

namespace cometpos {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Lower case, blanks trimmed, each run of blanks one blank: the form in
// which names are compared.
std::string folded(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (char c : text) {
    if (isBlank(c)) {
      if (!result.empty() && result.back() != ' ') result += ' ';
    } else {
      result += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
  }
  if (!result.empty() && result.back() == ' ') result.pop_back();
  return result;
}

// The folded text without any blank: "C/2023A3" and "C/2023 A3" are one.
std::string unblanked(std::string text) {
  std::erase(text, ' ');
  return text;
}

}  // namespace

bool mpcQueryMatches(const MpcNames& names, std::string_view query) {
  const std::string wanted = folded(query);
  if (wanted.empty()) return false;
  const std::string name = folded(names.name);
  const std::string bare = unblanked(wanted);
  if (wanted == name || bare == unblanked(name)) return true;
  if (!names.packed.empty() && bare == folded(names.packed)) return true;
  const std::size_t bracket = name.find(" (");
  if (bracket != std::string::npos) {
    const std::string designation = name.substr(0, bracket);
    if (wanted == designation || bare == unblanked(designation)) return true;
  }
  if (names.number.empty()) return false;
  const std::size_t slash = name.find('/');
  if (slash != std::string::npos && wanted == name.substr(0, slash)) return true;
  // The number with its letter names the comet, not its fragments ("73P"
  // is not "73P-B/...").
  const std::string number = folded(names.number);
  return wanted == number && (slash == std::string::npos || name.substr(0, slash) == number);
}

namespace {

// The columns' text as it is compared with a query before the line is
// read: ASCII letters in lower case, blanks left out (the widest columns,
// the name's, are 56).
std::string_view squeezed(std::string_view columns, std::array<char, 64>& room) {
  std::size_t size = 0;
  for (char c : columns) {
    if (isBlank(c)) continue;
    if (size == room.size()) break;
    room[size++] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return {room.data(), size};
}

// Whether the query may name the line or be contained in its name, from
// the line's text alone; `key` is the folded query without blanks, and
// must hold no '?' (printableText's mark for bytes of any kind). Each way of
// naming a comet (mpcQueryMatches) and a name that contains the query put
// the key, blanks aside, in the name's columns or in the first twelve: a
// line where it is in neither cannot be the comet asked for nor one
// listed, and is not read.
bool mayBeNamed(std::string_view line, std::string_view key) {
  const MpcNameColumns columns = mpcNameColumns(line);
  std::array<char, 64> room;
  if (squeezed(columns.name, room).find(key) != std::string_view::npos) return true;
  return squeezed(columns.packed, room).find(key) != std::string_view::npos;
}

// A line the query may name, with its names.
struct Candidate {
  MpcLine line;
  MpcNames names;
};

// The candidates' distinct names in the order they first come.
std::vector<std::string> distinctNames(const std::vector<const Candidate*>& candidates) {
  std::vector<std::string> names;
  for (const Candidate* candidate : candidates) {
    if (std::find(names.begin(), names.end(), candidate->names.name) == names.end()) {
      names.push_back(candidate->names.name);
    }
  }
  return names;
}

// The search's result for candidates that are all lines of one comet: the
// well-formed line of the latest epoch (the later of equal ones), or the
// first line's fault when none is well-formed. An epoch is YYYYMMDD, so
// the texts order as the dates; a blank one comes first. These lines alone
// of the file are read whole.
MpcSearch oneComet(const std::vector<const Candidate*>& candidates) {
  std::vector<MpcEntry> lines;
  lines.reserve(candidates.size());
  for (const Candidate* candidate : candidates) lines.push_back(readMpcLine(candidate->line));
  MpcSearch search;
  const MpcEntry* chosen = nullptr;
  for (const MpcEntry& entry : lines) {
    if (entry.record && (!chosen || entry.record->epoch >= chosen->record->epoch)) chosen = &entry;
  }
  search.names = {lines.front().names.name};
  if (!chosen) {
    search.result = MpcSearch::Result::Malformed;
    search.lineNumber = lines.front().lineNumber;
    search.fault = lines.front().fault;
    return search;
  }
  search.result = MpcSearch::Result::Found;
  search.comet = *chosen->record;
  search.lineNumber = chosen->lineNumber;
  if (lines.size() > 1) {
    for (const MpcEntry& entry : lines) search.repeatedOn.push_back(entry.lineNumber);
  }
  return search;
}

}  // namespace

MpcSearch findMpcComet(std::string_view fileText, std::string_view query) {
  const std::string wanted = folded(query);
  const std::string key = unblanked(wanted);
  const bool screened = key.find('?') == std::string::npos;
  // The names of the lines the query may name; no other line is read.
  std::vector<Candidate> candidates;
  if (!key.empty()) {
    for (const MpcLine& line : mpcLines(fileText)) {
      if (!screened || mayBeNamed(line.text, key)) candidates.push_back({line, mpcNames(line.text)});
    }
  }
  std::vector<const Candidate*> matching, containing;
  for (const Candidate& candidate : candidates) {
    if (mpcQueryMatches(candidate.names, query)) {
      matching.push_back(&candidate);
    } else if (!candidate.names.name.empty() && folded(candidate.names.name).find(wanted) != std::string::npos) {
      containing.push_back(&candidate);
    }
  }
  if (!matching.empty()) {
    std::vector<std::string> names = distinctNames(matching);
    if (names.size() == 1) return oneComet(matching);
    MpcSearch search;
    search.result = MpcSearch::Result::Ambiguous;
    search.names = std::move(names);
    return search;
  }
  std::vector<std::string> names = distinctNames(containing);
  if (names.size() == 1) return oneComet(containing);
  MpcSearch search;
  search.result = MpcSearch::Result::NotFound;
  search.names = std::move(names);
  return search;
}

std::string searchMessage(const MpcSearch& search, std::string_view query, std::string_view file) {
  const std::string asked = quotedText(query), shownFile = printableText(file);
  std::string message;
  switch (search.result) {
    case MpcSearch::Result::Found: return message;
    case MpcSearch::Result::Malformed:
      return "cometpos: " + shownFile + ":" + std::to_string(search.lineNumber) + ": " +
             search.names.front() + ": " + search.fault + "\n";
    case MpcSearch::Result::Ambiguous:
      message = "cometpos: '" + asked + "' names " + std::to_string(search.names.size()) +
                " comets in " + shownFile + "; ask for one of:\n";
      break;
    case MpcSearch::Result::NotFound:
      // A part of several comets' names names each of them.
      message = search.names.size() > 1
                    ? "cometpos: '" + asked + "' names " + std::to_string(search.names.size()) + " comets in " +
                          shownFile + " (it is part of their names); ask for one of:\n"
                    : "cometpos: no comet '" + asked + "' in " + shownFile + "\n";
      break;
  }
  // A list longer than a screen helps nobody; names that merely contain
  // the query are a hint, a few of them enough.
  const std::size_t listed = search.result == MpcSearch::Result::NotFound ? 10 : 20;
  for (std::size_t i = 0; i < search.names.size() && i < listed; ++i) {
    message += "  " + search.names[i] + "\n";
  }
  if (search.names.size() > listed) {
    message += "  \u2026 and " + std::to_string(search.names.size() - listed) + " more\n";
  }
  return message;
}

std::string searchNote(const MpcSearch& search, std::string_view file) {
  if (search.result != MpcSearch::Result::Found || search.repeatedOn.empty()) return {};
  std::string lines;
  for (std::size_t i = 0; i < search.repeatedOn.size(); ++i) {
    lines += (i == 0 ? "" : (i + 1 == search.repeatedOn.size() ? " and " : ", "));
    lines += std::to_string(search.repeatedOn[i]);
  }
  return "cometpos: " + printableText(file) + " has " + search.names.front() + " on lines " +
         lines + "; line " + std::to_string(search.lineNumber) + " is used" +
         (search.comet.epoch.empty() ? std::string() : ", epoch " + search.comet.epoch) +
         " (the latest)\n";
}

int searchStatus(const MpcSearch& search) {
  switch (search.result) {
    case MpcSearch::Result::Found: return 0;
    case MpcSearch::Result::Malformed: return 1;
    case MpcSearch::Result::Ambiguous:
    case MpcSearch::Result::NotFound: break;
  }
  return 2;
}

}  // namespace cometpos

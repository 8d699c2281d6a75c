#include "catalog/mpc_query.h"

#include <algorithm>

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

// The entries' distinct names in the order they first come.
std::vector<std::string> distinctNames(const std::vector<const MpcEntry*>& entries) {
  std::vector<std::string> names;
  for (const MpcEntry* entry : entries) {
    if (std::find(names.begin(), names.end(), entry->names.name) == names.end()) {
      names.push_back(entry->names.name);
    }
  }
  return names;
}

// The search's result for entries that are all lines of one comet: the
// well-formed line of the latest epoch (the later of equal ones), or the
// first line's fault when none is well-formed. An epoch is YYYYMMDD, so
// the texts order as the dates; a blank one comes first.
MpcSearch oneComet(const std::vector<const MpcEntry*>& lines) {
  MpcSearch search;
  const MpcEntry* chosen = nullptr;
  for (const MpcEntry* entry : lines) {
    if (entry->record && (!chosen || entry->record->epoch >= chosen->record->epoch)) chosen = entry;
  }
  search.names = {lines.front()->names.name};
  if (!chosen) {
    search.result = MpcSearch::Result::Malformed;
    search.lineNumber = lines.front()->lineNumber;
    search.fault = lines.front()->fault;
    return search;
  }
  search.result = MpcSearch::Result::Found;
  search.comet = *chosen->record;
  search.lineNumber = chosen->lineNumber;
  if (lines.size() > 1) {
    for (const MpcEntry* entry : lines) search.repeatedOn.push_back(entry->lineNumber);
  }
  return search;
}

}  // namespace

MpcSearch findComet(const std::vector<MpcEntry>& file, std::string_view query) {
  const std::string wanted = folded(query);
  std::vector<const MpcEntry*> matching, containing;
  for (const MpcEntry& entry : file) {
    if (mpcQueryMatches(entry.names, query)) {
      matching.push_back(&entry);
    } else if (!wanted.empty() && !entry.names.name.empty() &&
               folded(entry.names.name).find(wanted) != std::string::npos) {
      containing.push_back(&entry);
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

MpcSearch findMpcComet(std::string_view fileText, std::string_view query) {
  return findComet(readMpcFile(fileText), query);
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
      message = "cometpos: no comet '" + asked + "' in " + shownFile +
                (search.names.empty() ? "\n" : "; names that contain it:\n");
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

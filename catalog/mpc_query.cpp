#include "catalog/mpc_query.h"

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

}  // namespace

bool mpcQueryMatches(const MpcNames& names, std::string_view query) {
  const std::string wanted = folded(query);
  if (wanted.empty()) return false;
  const std::string name = folded(names.name);
  if (wanted == name) return true;
  const std::size_t bracket = name.find(" (");
  if (bracket != std::string::npos && wanted == name.substr(0, bracket)) return true;
  if (names.number.empty()) return false;
  const std::size_t slash = name.find('/');
  if (slash != std::string::npos && wanted == name.substr(0, slash)) return true;
  // The number with its letter names the comet, not its fragments ("73P"
  // is not "73P-B/...").
  const std::string number = folded(names.number);
  return wanted == number && (slash == std::string::npos || name.substr(0, slash) == number);
}


MpcSearch findComet(const std::vector<MpcEntry>& file, std::string_view query) {
  MpcSearch search;
  const std::string wanted = folded(query);
  std::vector<std::string> containing;
  const MpcEntry* chosen = nullptr;
  for (const MpcEntry& entry : file) {
    if (mpcQueryMatches(entry.names, query)) {
      search.names.push_back(entry.names.name);
      chosen = &entry;
    } else if (containing.size() < 10 && !wanted.empty() && !entry.names.name.empty() &&
               folded(entry.names.name).find(wanted) != std::string::npos) {
      containing.push_back(entry.names.name);
    }
  }
  if (search.names.empty()) {
    search.result = MpcSearch::Result::NotFound;
    search.names = std::move(containing);
    return search;
  }
  if (search.names.size() > 1) {
    search.result = MpcSearch::Result::Ambiguous;
    return search;
  }
  if (!chosen->record) {
    search.result = MpcSearch::Result::Malformed;
    search.lineNumber = chosen->lineNumber;
    search.fault = chosen->fault;
    return search;
  }
  search.result = MpcSearch::Result::Found;
  search.comet = *chosen->record;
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
  constexpr std::size_t kListed = 20;  // a list longer than a screen helps nobody
  for (std::size_t i = 0; i < search.names.size() && i < kListed; ++i) {
    message += "  " + search.names[i] + "\n";
  }
  if (search.names.size() > kListed) {
    message += "  and " + std::to_string(search.names.size() - kListed) + " more\n";
  }
  return message;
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

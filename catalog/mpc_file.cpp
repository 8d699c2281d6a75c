#include "catalog/mpc_file.h"

namespace cometpos {

std::vector<MpcEntry> readMpcFile(std::string_view fileText) {
  std::vector<MpcEntry> entries;
  int lineNumber = 0;
  for (std::size_t begin = 0; begin < fileText.size();) {
    std::size_t end = fileText.find_first_of("\r\n", begin);
    if (end == std::string_view::npos) end = fileText.size();
    const std::string_view line = fileText.substr(begin, end - begin);
    begin = end + 1;
    if (end + 1 < fileText.size() && fileText[end] == '\r' && fileText[end + 1] == '\n') ++begin;
    ++lineNumber;
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
    MpcEntry entry;
    entry.lineNumber = lineNumber;
    entry.names = mpcNames(line);
    entry.record = parseMpcLine(line, &entry.fault);
    entries.push_back(std::move(entry));
  }
  return entries;
}


ElementFileCheck checkElementFile(std::string_view fileText) {
  ElementFileCheck check;
  const std::vector<MpcEntry> entries = readMpcFile(fileText);
  const MpcEntry* firstFault = nullptr;
  for (const MpcEntry& entry : entries) {
    if (entry.record) {
      ++check.comets;
    } else if (firstFault == nullptr) {
      firstFault = &entry;
    }
  }
  check.lines = entries.size();
  if (check.lines == 0) {
    check.problem = "not an element file: it is empty";
  } else if (check.comets == 0 || check.comets * 100 < check.lines * 95) {
    check.problem = "not an element file: " + std::to_string(check.lines - check.comets) + " of " +
                    std::to_string(check.lines) + " lines are not a comet's elements (line " +
                    std::to_string(firstFault->lineNumber) + ": " + firstFault->fault + ")";
  }
  return check;
}

}  // namespace cometpos

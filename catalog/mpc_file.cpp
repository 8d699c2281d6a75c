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

}  // namespace cometpos

#include "catalog/mpc_file.h"

#include "text/lines.h"
#include "text/printable.h"

namespace cometpos {

std::vector<MpcEntry> readMpcFile(std::string_view fileText) {
  std::vector<MpcEntry> entries;
  int lineNumber = 0;
  fileText = withoutByteOrderMark(fileText);
  for (std::size_t begin = 0; begin < fileText.size();) {
    const TextLine read = lineAt(fileText, begin);
    const std::string_view line = read.text;
    begin = read.next;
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


namespace {

// "3 of 4 lines are not a comet's elements", then `more` and the first of them.
std::string faultyLines(const ElementFileCheck& check, std::string_view more) {
  return std::to_string(check.lines - check.comets) + " of " + std::to_string(check.lines) +
         " lines are not a comet's elements" + std::string(more) + " (line " +
         std::to_string(check.firstFaultLine) + ": " + check.firstFault + ")";
}

}  // namespace

ElementFileCheck checkElementLines(const std::vector<MpcEntry>& entries, int leastValidPercent) {
  ElementFileCheck check;
  for (const MpcEntry& entry : entries) {
    if (entry.record) {
      ++check.comets;
    } else if (check.firstFaultLine == 0) {
      check.firstFaultLine = entry.lineNumber;
      check.firstFault = entry.fault;
    }
  }
  check.lines = entries.size();
  const auto percent = static_cast<std::size_t>(leastValidPercent);
  if (check.lines == 0) {
    check.problem = "not an element file: it is empty";
  } else if (check.comets == 0 || check.comets * 100 < check.lines * percent) {
    check.problem = "not an element file: " + faultyLines(check, "");
  }
  return check;
}

ElementFileCheck checkElementFile(std::string_view fileText) {
  return checkElementLines(readMpcFile(fileText), kLeastValidDownloadPercent);
}

std::string skippedLinesNote(const ElementFileCheck& check, std::string_view file) {
  if (check.problem || check.comets == check.lines) return {};
  return "cometpos: " + printableText(file) + ": " + faultyLines(check, " and are left out") + "\n";
}

}  // namespace cometpos

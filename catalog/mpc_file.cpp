/*
 * Splits an element file into numbered lines, reads each into an entry and judges whether enough
 * of them are comets. A malformed line stays in the list as an entry without a record, so that
 * checkElementLines can count it and report the first fault. That result then feeds
 * skippedLinesNote, which speaks only of accepted files.
 */
#include "catalog/mpc_file.h"

#include <algorithm>

#include "text/lines.h"
#include "text/printable.h"

namespace cometpos {

// The lines are views, so the file's text must outlive them.
std::vector<MpcLine> mpcLines(std::string_view fileText) {
  std::vector<MpcLine> lines;
  int lineNumber = 0;
  fileText = withoutByteOrderMark(fileText);
  // The next LF and the next CR, each found by one scan of the text.
  std::size_t lf = fileText.find('\n'), cr = fileText.find('\r');
  for (std::size_t begin = 0; begin < fileText.size();) {
    // Searches again only once the last find has been passed. A file without any CR keeps npos and
    // is scanned for it once, not once per line.
    if (lf < begin) lf = fileText.find('\n', begin);
    if (cr < begin) cr = fileText.find('\r', begin);
    const std::size_t end = std::min({lf, cr, fileText.size()});
    const std::string_view line = fileText.substr(begin, end - begin);
    begin = end + 1;
    // CR LF is one line end; taken as two it would add an empty line and shift the later numbers.
    if (end + 1 < fileText.size() && fileText[end] == '\r' && fileText[end + 1] == '\n') ++begin;
    // Blank lines are counted before they are skipped, so the numbers match the file.
    ++lineNumber;
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
    lines.push_back({lineNumber, line});
  }
  return lines;
}

MpcEntry readMpcLine(const MpcLine& line) {
  MpcEntry entry;
  entry.lineNumber = line.lineNumber;
  entry.names = mpcNames(line.text);
  entry.record = parseMpcLine(line.text, &entry.fault);
  return entry;
}

std::vector<MpcEntry> readMpcFile(std::string_view fileText) {
  const std::vector<MpcLine> lines = mpcLines(fileText);
  std::vector<MpcEntry> entries;
  entries.reserve(lines.size());
  for (const MpcLine& line : lines) entries.push_back(readMpcLine(line));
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

// What every run of the dialogue must satisfy, whatever was typed: checked by
// the fuzzer after every input and by the tests over the seed corpus.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "catalog/mpc_query.h"
#include "table/ephemeris.h"
#include "text/printable.h"
#include "tests/dialogue.h"

namespace cometpos::testing {

inline std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  for (std::size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1) {
    lines.push_back(text.substr(begin, end - begin));
  }
  lines.push_back(text.substr(begin));
  return lines;
}

// The position after `count` more lines from `from` (the text's size when
// it has fewer).
inline std::size_t afterLines(const std::string& text, std::size_t from, int count) {
  for (int i = 0; i < count && from < text.size(); ++i) {
    const std::size_t end = text.find('\n', from);
    from = end == std::string::npos ? text.size() : end + 1;
  }
  return from;
}

inline bool startsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// Empty when the transcript is sound, else what is wrong with it. A console
// cut short (a broken pipe) is not compared with the printer.
inline std::string transcriptFault(const Transcript& run, bool wholeConsole = true) {
  for (const std::string* channel : {&run.console, &run.printer}) {
    for (const char* bad : {"nan", "inf", "NAN", "INF"}) {
      if (channel->find(bad) != std::string::npos) return std::string("output contains ") + bad;
    }
  }
  const std::string& paper = run.printer;
  if (paper.empty() || paper.back() != '\f') return "printer does not end with a form feed";
  const bool listed = startsWith(paper, "\f              Comet Elements:\n\n");
  const std::size_t feeds = static_cast<std::size_t>(std::count(paper.begin(), paper.end(), '\f'));
  if (!listed && paper != "\f") return "printer holds more than the closing form feed";
  if (listed && feeds != 2) return "printer has " + std::to_string(feeds) + " form feeds";

  // Every report on the printer has all its lines, and the console has as many.
  const std::string tab(9, ' ');
  const std::vector<std::string> lines = linesOf(paper);
  std::size_t reports = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!startsWith(lines[i], tab + "Date:       ")) continue;
    ++reports;
    if (i + 7 >= lines.size() || !startsWith(lines[i + 1], tab + "RIGHT ASCENSION    ") ||
        !startsWith(lines[i + 2], tab + "DECLINATION       ") || !lines[i + 3].empty() ||
        !startsWith(lines[i + 4], tab + "COMET -> EARTH DISTANCE:  ") ||
        !startsWith(lines[i + 5], tab + "COMET -> SUN DISTANCE:    ") || !lines[i + 6].empty() ||
        !lines[i + 7].empty()) {
      return "printer report " + std::to_string(reports) + " is incomplete";
    }
  }
  std::size_t shown = 0;
  for (std::size_t at = run.console.find("RIGHT ASCENSION"); at != std::string::npos;
       at = run.console.find("RIGHT ASCENSION", at + 1)) {
    ++shown;
  }
  if (wholeConsole && shown != reports) return "console and printer disagree on the number of reports";
  return "";
}

// The typed input played classic and with J2000.0 angles and hyperbolas
// solved: empty when both transcripts are sound.
inline std::string dialogueFault(const std::string& typed) {
  std::string fault = transcriptFault(runScript(typed));
  if (!fault.empty()) return "classic: " + fault;
  RunSettings settings;
  settings.typedEquinox = Equinox::J2000;
  settings.hyperbolas = HyperbolaPolicy::Solve;
  fault = transcriptFault(runScript(typed, settings));
  return fault.empty() ? "" : "--equinox 2000 --hyperbolic: " + fault;
}

// An element file's text searched for a few comets; each one found runs a
// short dialogue, which must be sound. Empty when all is well.
inline std::string elementFileFault(const std::string& fileText) {
  for (const char* query : {"1P", "12P", "C/2023 A3", "2I", "atlas"}) {
    const MpcSearch found = findMpcComet(fileText, query);
    if (found.result == MpcSearch::Result::Ambiguous && found.names.size() < 2) {
      return std::string(query) + ": ambiguous with fewer than two names";
    }
    if (found.result != MpcSearch::Result::Found) continue;
    RunSettings settings;
    settings.comet = found.comet;
    settings.elementsFile = "fuzz.txt";
    settings.hyperbolas = HyperbolaPolicy::Solve;
    Transcript run = runScript("2024\n4\n1\nY\n1990\n1\n1\nY\n2100\n12\n31.5\nN\n", settings);
    // The file's own texts may hold anything but control characters; what
    // follows them is checked as any transcript.
    for (const std::string* channel : {&run.console, &run.printer}) {
      for (const std::string& line : linesOf(*channel)) {
        std::string text = line;
        std::erase(text, '\f');
        if (printableText(text) != text) return std::string(query) + ": a control character is shown";
      }
    }
    // The console shows 8 lines of elements, the last one fixed; the
    // printer lists 10 under its title, the last one naming the file. Found
    // by their place, not by their text, which the file's own may hold.
    const std::string title = "\f              Comet Elements:\n\n";
    const std::string shown = "Angles of the ecliptic and equinox J2000.0\n";
    const std::string listed = "         Elements file:                   fuzz.txt\n";
    const std::size_t console = afterLines(run.console, 0, 7);
    const std::size_t printer = afterLines(run.printer, title.size(), 9);
    if (!startsWith(run.printer, title) || run.console.compare(console, shown.size(), shown) != 0 ||
        run.printer.compare(printer, listed.size(), listed) != 0) {
      return std::string(query) + ": the elements are not shown or listed";
    }
    run.console.erase(0, console + shown.size());
    run.printer = title + run.printer.substr(printer + listed.size());
    const std::string fault = transcriptFault(run);
    if (!fault.empty()) return std::string(query) + ": " + fault;

    // A short table of the comet, text and CSV, of both engines: every row
    // has its date and figures or OUT OF RANGE (empty CSV fields), never nan or inf.
    for (int kind = 0; kind < 4; ++kind) {
      const bool csv = kind % 2 == 1;
      const TableEngine engine = kind < 2 ? TableEngine::Classic : TableEngine::Precise;
      Channel out;
      if (!writeEphemeris(out, found.comet, "fuzz.txt", {-3650.0, 3650.0, 1460.0},
                          tableSettings(csv, engine))) {
        return std::string(query) + ": the table failed";
      }
      const std::vector<std::string> lines = linesOf(out.pending);
      const std::size_t header = csv ? 1 : 4;
      if (lines.size() != header + 7 || !lines.back().empty()) {
        return std::string(query) + ": the table has " + std::to_string(lines.size()) + " lines";
      }
      for (const std::string& line : lines) {
        std::string text = line;
        if (csv && !text.empty() && text.back() == '\r') text.pop_back();
        if (printableText(text) != text) return std::string(query) + ": the table shows a control character";
      }
      for (std::size_t k = header; k < header + 6; ++k) {
        for (const char* bad : {"nan", "inf"}) {
          if (lines[k].find(bad) != std::string::npos) return std::string(query) + ": a row shows " + bad;
        }
      }
    }
  }
  return "";
}

}  // namespace cometpos::testing

// What every run of the dialogue must satisfy, whatever was typed: checked by
// the fuzzer after every input and by the tests over the seed corpus.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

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

}  // namespace cometpos::testing

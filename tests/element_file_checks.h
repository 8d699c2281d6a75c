// What every run on an element file must satisfy, whatever the file holds:
// the dialogue and the tables of the comets a search finds in it. Checked by
// the fuzzer after every input and by the tests over the seed corpus.
#pragma once

#include <string>
#include <vector>

#include "catalog/mpc_query.h"
#include "precise/file_elements.h"
#include "table/ephemeris.h"
#include "tests/transcript_checks.h"

namespace cometpos::testing {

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

    // A short table of the comet, text and CSV, of both engines, the
    // precise one in two-body motion over 1990-2010, and its text integrated
    // over 40 days around the elements' epoch (or 2000 without one): every
    // row has its date and figures or OUT OF RANGE (empty CSV fields), never
    // nan or inf.
    const std::optional<TwoPartJd> epoch = precise::osculationEpochTt(found.comet);
    const double epochDays = epoch ? daysFromDayZero(*epoch) : 0.0;
    for (int kind = 0; kind < 5; ++kind) {
      const bool csv = kind % 2 == 1;
      const TableEngine engine = kind < 2 ? TableEngine::Classic : TableEngine::Precise;
      TableSettings table = tableSettings(csv, engine);
      table.motion.perturbed = kind >= 4;
      const EphemerisRange range =
          kind >= 4 ? EphemerisRange{TableDays(epochDays - 20.0), TableDays(epochDays + 20.0), 8.0}
                    : EphemerisRange{TableDays(-3650.0), TableDays(3650.0), 1460.0};
      Channel out;
      if (!writeEphemeris(out, found.comet, "fuzz.txt", range, table)) {
        return std::string(query) + ": the table failed";
      }
      const std::vector<std::string> lines = linesOf(out.pending);
      // The precise one says its motion, and the gap from the elements' epoch when the rows lie more than a year from it.
      const bool far = epoch && std::max(std::fabs(range.from.days - epochDays),
                                                std::fabs(range.to.days - epochDays)) > 365.25;
      // The text says which law m1 comes from when the comet has one.
      const bool law = found.comet.absoluteMagnitude && found.comet.slope;
      const std::size_t header = csv ? 1 : (engine == TableEngine::Precise ? 5 + (far ? 1 : 0) : 4) + (law ? 1 : 0);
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

// --export: the comets' elements for other programs, osculating at --at.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "app/commands.h"
#include "calendar/civil_date.h"
#include "export/osculating_export.h"
#include "files/files.h"
#include "perturbed/motion.h"
#include "precise/file_elements.h"
#include "provenance/provenance.h"
#include "text/printable.h"

namespace cometpos {

namespace {

// The most segments each comet's integration keeps in a whole file's
// export: 2,000 for every ten years between its epoch and the export's
// (the comets of a real file need at most about 450 in ten years), and no
// more than a table's (perturbed::kMaxMotionSegments), so that a line of an
// orbit of days, which no comet has, costs a fraction of a second for a
// decade rather than minutes.
std::size_t fileSegmentLimit(const MpcEntry& entry, TwoPartJd epochTt) {
  // An entry without an osculation epoch counts as zero years away and so gets the base limit of
  // 2,000. The caller must pass an entry that has a record, since it is dereferenced here
  // unchecked.
  const std::optional<TwoPartJd> own = precise::osculationEpochTt(*entry.record);
  const double years = own ? std::fabs((epochTt.jd1 - own->jd1) + (epochTt.jd2 - own->jd2)) / 365.25 : 0.0;
  // Each full ten years adds another 2,000: 25 years gives floor(2.5) = 2, so 2000 * 3 = 6,000.
  // Capping the years at 1e4 keeps the product within about two million, so the cast to an integer
  // is well defined even for an absurd epoch.
  const double limit = 2000.0 * (1.0 + std::floor(std::fmin(years, 1e4) / 10.0));
  return std::min(static_cast<std::size_t>(limit), perturbed::kMaxMotionSegments);
}

// The entries the export writes: the comet's line, or every comet of the
// file once (its line of the latest epoch, the later of equal ones), in
// the file's order.
std::vector<const MpcEntry*> exportedEntries(const std::vector<MpcEntry>& entries, std::optional<int> cometLine) {
  std::vector<const MpcEntry*> chosen;
  // A named comet is picked by its line number, so another line of the same name cannot stand in
  // for it. A line without a record leaves the list empty.
  if (cometLine) {
    for (const MpcEntry& entry : entries) {
      if (entry.lineNumber == *cometLine && entry.record) chosen.push_back(&entry);
    }
    return chosen;
  }
  std::map<std::string, const MpcEntry*> latest;
  for (const MpcEntry& entry : entries) {
    if (!entry.record) continue;
    // The lookup inserts a null pointer for a name met for the first time, and the reference lets
    // the assignment below update the map itself. With >=, a later line of equal epoch replaces
    // the earlier one.
    const MpcEntry*& kept = latest[entry.record->name];
    if (!kept || entry.record->epoch >= kept->record->epoch) kept = &entry;
  }
  // The map is sorted by name, so a second pass over the entries restores the file's order.
  // Comparing addresses keeps just the chosen line of each name; the pointers stay valid only
  // while the caller's vector is unchanged.
  for (const MpcEntry& entry : entries) {
    if (entry.record && latest[entry.record->name] == &entry) chosen.push_back(&entry);
  }
  return chosen;
}

// "1 comet" or "3 comets".
std::string comets(int count) { return std::to_string(count) + (count == 1 ? " comet" : " comets"); }

}  // namespace

bool writeExport(Channel& out, const ExportCommand& command, const std::vector<MpcEntry>& entries,
                 std::optional<int> cometLine, std::string_view elementsFile, std::vector<std::string>& notes) {
  const TwoPartJd epochTt{kDayZeroJd + command.epoch.days, 0.0};
  ExportHeading heading{std::string(elementsFile), exportedMotionText(command.motion), std::nullopt};
  // The heading carries an epoch only when the comets are integrated to it.
  if (command.motion.perturbed) heading.epochTt = epochTt;
  printString(out, exportHead(command.format, heading));
  // One planet table is shared by all the comets of the export.
  const auto planets = std::make_shared<perturbed::PlanetTable>();
  std::set<std::string> sections;
  int leftOut = 0, noEpoch = 0, epochBeyond = 0, parabolas = 0;
  std::string firstLeftOut;
  for (const MpcEntry* entry : exportedEntries(entries, cometLine)) {
    const std::size_t limit = cometLine ? 0 : fileSegmentLimit(*entry, epochTt);
    ExportedElements exported =
        exportedElements(*entry->record, entry->names.packed, epochTt, command.motion, planets, limit);
    std::string why = exported.why;
    std::optional<std::string> record;
    if (exported.comet) {
      if (command.format == ExportFormat::stellarium) {
        const std::string base = stellariumSection(exported.comet->name);
        std::string section = base;
        // Section names must differ within the document: a base already taken gets "-2", then
        // "-3", until one is free. The name is settled before exportRecord, which is handed the
        // comet with its section.
        for (int k = 2; sections.count(section) != 0; ++k) section = base + "-" + std::to_string(k);
        sections.insert(section);
        exported.comet->section = section;
      }
      record = exportRecord(command.format, *exported.comet, epochTt, why);
    }
    if (!record) {
      // The post-increment makes this true for the first failure alone, so the note quotes one
      // comet and its reason however many are left out.
      if (leftOut++ == 0) firstLeftOut = entry->record->name + " (line " + std::to_string(entry->lineNumber) + "): " + why;
      continue;
    }
    // These counts come after the skip above, so they cover only comets whose record is written.
    if (exported.motion == ExportedMotion::noEpoch) ++noEpoch;
    if (exported.motion == ExportedMotion::epochBeyond) ++epochBeyond;
    if (exported.parabolaLeft) ++parabolas;
    printString(out, *record);
    // With a real descriptor the text goes out once 65,536 bytes are waiting, which bounds memory.
    // With fd -1 everything stays in `pending`, where the caller or a test finds it. A failed
    // flush ends the export before any note is made.
    if (out.pending.size() >= 65536 && out.fd >= 0 && !flushChannel(out)) return false;
  }
  if (leftOut > 0) {
    notes.push_back(comets(leftOut) + " not exported" + (leftOut > 1 ? ", the first " : ": ") + firstLeftOut);
  }
  if (parabolas > 0) {
    notes.push_back(comets(parabolas) + " of the file's parabolas (e = 1) with the osculating e: an integrated orbit "
                    "never stays exactly parabolic");
  }
  if (noEpoch > 0) notes.push_back(comets(noEpoch) + " with the file's elements: the line gives no epoch to integrate from");
  if (epochBeyond > 0) {
    notes.push_back(comets(epochBeyond) +
                    " with the file's elements: the epoch lies outside the planets' positions, " +
                    std::string(perturbed::kPlanetsDatesText));
  }
  // The last part of the text may still be pending here; flushing it is left to the caller.
  return out.error == 0;
}

bool exportEpochIsKnown(const ExportCommand& command, std::ostream& diagnostics) {
  // Two-body export needs no planet positions, so any epoch passes.
  if (!command.motion.perturbed || perturbed::planetsKnownAt(julianDateOf(command.epoch))) return true;
  diagnostics << "cometpos: --export: the epoch " << formatIsoDate(command.epoch)
              << " lies outside the planets' positions, " << perturbed::kPlanetsDatesText
              << " (--two-body exports the file's elements)\n";
  return false;
}

int runExportCommand(const ExportCommand& command, std::ostream& diagnostics) {
  if (!exportEpochIsKnown(command, diagnostics)) return 2;
  int status = 0;
  std::string used;
  const std::optional<std::string> text = readElementFile(command.comet, diagnostics, status, used);
  if (!text) return status;
  std::optional<int> cometLine;
  if (!command.comet.name.empty()) {
    const std::optional<MpcSearch> found = searchElementFile(*text, command.comet, used, diagnostics, status);
    if (!found) return status;
    // The line number ties the search's result to the entries parsed below from the same text.
    cometLine = found->lineNumber;
  }
  const std::vector<MpcEntry> entries = readMpcFile(*text);
  // The share of valid lines matters only when the whole file is exported; a named comet has
  // already been found on its own line.
  if (!cometLine) {
    const ElementFileCheck check = checkElementLines(entries, kLeastValidListPercent);
    if (check.problem) {
      diagnostics << "cometpos: " << printableText(used) << ": " << printableText(*check.problem) << '\n';
      return 1;
    }
    diagnostics << skippedLinesNote(check, used);
  }
  const std::string& output = command.outputFile;
  // This comes before any computing, so a refused output name costs nothing and leaves every file
  // as it was. An empty name counts as not asked.
  if (!picturesReplaceNoInput({{"--output", &output}}, nullptr, used, diagnostics)) return 2;
  Channel out;
  out.fd = output.empty() ? STDOUT_FILENO : -1;  // a file is written whole once the export is complete
  std::vector<std::string> notes;
  const bool written = writeExport(out, command, entries, cometLine, printableText(used), notes);
  // The notes go to standard error, apart from the exported text, and are printed even when
  // writing failed.
  for (const std::string& note : notes) diagnostics << "cometpos: " << printableText(note) << '\n';
  if (output.empty()) {
    if (written && flushChannel(out)) return 0;
    if (out.error == EPIPE) return 0;  // a reader that stops early
    diagnostics << "cometpos: cannot write standard output: " << std::strerror(out.error) << '\n';
    return 1;
  }
  std::string error;
  if (!replaceFileAtomically(output, out.pending, error)) {
    diagnostics << "cometpos: " << printableText(error) << '\n';
    return 1;
  }
  return 0;
}

}  // namespace cometpos

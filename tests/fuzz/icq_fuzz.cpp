// libFuzzer target: arbitrary bytes as an observation file of ICQ records.
// The reader must keep its bounds (each record's fields within theirs,
// the malformed lines counted and at most kMaxListedProblems listed), and
// the fit of Hale-Bopp's law (two-body motion), its report and its CSVs
// must hold for whatever it read: every record of the comet used, rejected
// or excluded, each CSV row of the header's cells.
// Its seeds (icq_corpus) are excerpts of tests/data/observations, the
// observers' archives ICQ and COBS (README there).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "brightness/fit_report.h"
#include "brightness/observation_fit.h"
#include "catalog/mpc_query.h"
#include "icq/icq_records.h"
#include "precise/file_elements.h"

namespace {

using namespace cometpos;

const CometRecord& haleBopp() {
  static const CometRecord comet =
      findMpcComet("    CJ95O010  1997 03 30.4304  0.912227  0.994925  130.4142  281.9511   89.6364  20260103  -2.0  4.0  "
                   "C/1995 O1 (Hale-Bopp)                                    MPEC 2022-S20",
                   "Hale-Bopp")
          .comet;
  return comet;
}

std::size_t commas(std::string_view line) { return static_cast<std::size_t>(std::count(line.begin(), line.end(), ',')); }

// Every line of a CSV has as many cells as its header (the cells it writes
// hold no comma but in quotes, and quotes only where a name has them).
bool rowsAsWide(const std::string& csv) {
  std::size_t width = std::string::npos;
  for (std::size_t begin = 0; begin < csv.size();) {
    const std::size_t end = csv.find('\n', begin);
    std::string_view line = std::string_view(csv).substr(begin, end - begin);
    if (line.find('"') == std::string_view::npos) {
      if (width == std::string::npos) width = commas(line);
      if (commas(line) != width) return false;
    }
    begin = end == std::string::npos ? csv.size() : end + 1;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const icq::File file = icq::readRecords(text);
  bool sound = file.problems.size() <= icq::kMaxListedProblems && file.problems.size() <= file.malformed;
  std::size_t lastLine = 0;
  for (const icq::Record& record : file.records) {
    sound = sound && record.line > lastLine && std::isfinite(record.date.days) &&
            record.date.days > -365250.0 && record.date.days < 365250.0 && record.observer.size() <= 5 &&
            (!record.magnitude || (*record.magnitude >= -30.0 && *record.magnitude <= 40.0));
    lastLine = record.line;
  }
  static const icq::CometDesignation comet = *icq::designationOfName(haleBopp().name);
  static const sky::CometBody body = sky::cometBody(precise::preciseComet(haleBopp()), {false, std::nullopt});
  for (const bool split : {false, true}) {
    FitRequest request;
    request.splitAtPerihelion = split;
    request.observerOffsets = split;
    request.methods = split ? FitMethods::all : FitMethods::visual;
    const brightness::ObservationFit fit = brightness::fitObservations(file, comet, body, request);
    std::size_t counted = fit.otherComets + fit.records.size();
    sound = sound && counted == file.records.size();
    for (const brightness::FitSegment& segment : fit.segments) {
      sound = sound && (!segment.law.solved || (std::isfinite(segment.law.h) && std::isfinite(segment.law.n)));
    }
    const std::string report = brightness::fitReportText(fit, file, {"C/1995 O1", "file", "elements", -2.0, 4.0, false, request});
    sound = sound && rowsAsWide(brightness::fitCsv(fit)) && rowsAsWide(brightness::residualsCsv(fit, file));
    for (const char c : report) sound = sound && (c == '\n' || static_cast<unsigned char>(c) >= 0x20);
  }
  if (!sound) std::abort();
  return 0;
}

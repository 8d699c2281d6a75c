/*
 * Turns a finished fit into text without computing any law itself: a readable report, a CSV row
 * for each segment, a CSV row for each record and a one-line summary of a law. The functions read
 * an ObservationFit after fitObservations has set its statuses, segments and laws, and they change
 * nothing in it. Whether a segment's law is solved decides if its figures are printed or replaced
 * by a note or empty cells. Records carry only an index into the observations file, so the
 * per-record output needs the same icq::File that the fit was made from.
 */
#include "brightness/fit_report.h"

#include <cmath>
#include <map>

#include "calendar/civil_date.h"
#include "text/csv.h"
#include "text/number_format.h"
#include "text/printable.h"

namespace cometpos::brightness {

namespace {

// Puts a plus sign on values that fixedText gives without a minus, so 0.25 at two decimals becomes
// +0.25. The empty test comes first because front() on an empty string is undefined.
std::string signedFixed(double value, int decimals) {
  std::string text = fixedText(value, decimals);
  if (text.empty() || text.front() != '-') text.insert(text.begin(), '+');
  return text;
}

// The formatter's result is the length of the text. It fills the buffer while the arguments are
// evaluated, so before the string constructor copies from it.
std::string minute(UtDays at, char separator) {
  char buffer[32];
  return std::string(buffer, formatIsoMinute(at, separator, buffer));
}

// Text at or over the width comes back whole, never cut, so a long value pushes the rest of its
// line to the right. The early return also keeps the unsigned subtraction below from wrapping.
std::string padded(std::string text, std::size_t width, bool right) {
  if (text.size() >= width) return text;
  return right ? std::string(width - text.size(), ' ') + text : text + std::string(width - text.size(), ' ');
}

std::string_view methodsText(FitMethods methods) {
  switch (methods) {
    case FitMethods::visual: return "visual estimates (S, B, M, I, E)";
    case FitMethods::ccd: return "CCD estimates (C)";
    case FitMethods::all: return "estimates of every method";
  }
  // Reached only for a value outside the enumerators; a new enumerator needs its own case above or
  // the report's law line names no method.
  return "";
}

}  // namespace

// Meant for a solved segment: an unsolved one would read H 0.00, n 0.00 from 0 estimates. The
// observer count comes from the caller because the segment lists its observers before rejection.
// The dates span the selected records, rejected ones included, while the estimate count leaves the
// rejected out. The floor drops the time of day.
std::string fittedLawText(const FitSegment& segment, std::size_t observers) {
  return "H " + fixedText(segment.law.h, 2) + ", n " + fixedText(segment.law.n, 2) + " from " +
         std::to_string(segment.law.used) + " estimates of " + std::to_string(observers) + " observers, " +
         formatIsoDate(std::floor(segment.from.days)) + " to " + formatIsoDate(std::floor(segment.to.days));
}

// Builds the report from top to bottom in one string: sources and rule, the table of segments, the
// file's own law, then the exclusions, offsets and malformed lines where there are such.
std::string fitReportText(const ObservationFit& fit, const icq::File& file, const FitSources& sources) {
  std::string text = printableText(sources.cometName) + ": the magnitude law fitted to observers' estimates\n";
  text += "Observations: " + printableText(sources.observationsFile) + " (ICQ records; the observers' archives ICQ, COBS): " +
          std::to_string(fit.records.size()) + " of the comet, " + std::to_string(fit.otherComets) +
          " of other comets, " + std::to_string(file.malformed) + " malformed lines\n";
  text += "Elements: " + printableText(sources.elementsFile) + "; delta and r geocentric, " +
          (sources.perturbed ? "perturbed motion" : "two-body motion") + "\n";
  text += "Law: m = H + 5 log10(delta) + 2.5 n log10(r), unweighted, " + std::string(methodsText(sources.request.methods));
  // The 5 here and the 3 x 1.4826 below are written out as text; they repeat kLeastOffsetRecords
  // and the rejection limit in fitLaw and must be changed together with them.
  if (sources.request.observerOffsets) text += ", an offset for each observer with 5 or more";
  text += "; rejected beyond 3 x 1.4826 x median |residual|\n";
  if (sources.request.from || sources.request.to) {
    text += "Dates: " + (sources.request.from ? minute(*sources.request.from, ' ') : std::string("first")) +
            " to " + (sources.request.to ? minute(*sources.request.to, ' ') : std::string("last")) + " UT\n";
  }
  // Present only when a split was asked for and at least one record was selected.
  if (fit.perihelion) text += "Perihelion (least r): " + minute(*fit.perihelion, ' ') + " UT\n";
  text += "\n";
  text += "Segment            From (UT)         To (UT)           Used Rejected Excluded       H  sigma      n  sigma    rms\n";
  for (const FitSegment& segment : fit.segments) {
    const LawFit& law = segment.law;
    std::string line = padded(segment.name, 18, false) + " ";
    // A segment with no selected record keeps its starting limits, from at plus infinity and to at
    // minus infinity, so this test fails and dashes of the same width are printed instead of
    // dates.
    if (segment.from <= segment.to) {
      line += minute(segment.from, ' ') + "  " + minute(segment.to, ' ') + " ";
    } else {
      line += padded("-", 16, false) + "  " + padded("-", 16, false) + " ";
    }
    // Counts the segment's records that passed selection; the figure is printed only when there is
    // no law. Two unfitted records then show as 0 used and 2 in the next column.
    std::size_t selected = 0;
    for (const FittedRecord& record : fit.records) {
      // The segment's number comes from its address within the vector, so the loop variable must
      // stay a reference; a copy would have an unrelated address.
      if (record.segment == &segment - fit.segments.data() &&
          (record.status == RecordStatus::used || record.status == RecordStatus::rejected ||
           record.status == RecordStatus::unfitted)) {
        ++selected;
      }
    }
    // Each figure after a blank, at the right of its column.
    const auto cell = [&line](std::string figure, std::size_t width) {
      // The blank is added outside the width, so neighbouring figures stay apart even when one
      // fills or overruns its column.
      line.push_back(' ');
      line.append(padded(std::move(figure), width, true));
    };
    line.append(padded(std::to_string(law.solved ? law.used : 0), 5, true));
    cell(std::to_string(law.solved ? law.rejected : selected), 8);
    cell(std::to_string(segment.excluded), 8);
    if (law.solved) {
      cell(fixedText(law.h, 3), 7);
      cell(fixedText(law.hSigma, 3), 6);
      cell(fixedText(law.n, 3), 6);
      cell(fixedText(law.nSigma, 3), 6);
      cell(fixedText(law.rmsMag, 3), 6);
    } else {
      line += "  too few records for a fit";
    }
    text += line + "\n";
  }
  if (sources.fileH && sources.fileN) {
    text += "The element file's law: H " + fixedText(*sources.fileH, 1) + ", n " + fixedText(*sources.fileN, 1) + "\n";
  } else {
    text += "The element file gives no law\n";
  }
  // The exclusions, by rule.
  std::map<std::string_view, std::size_t> excluded;
  // Unfitted records are counted here too, though the segment's own excluded figure leaves them
  // out. The map lists the rules in alphabetical order, and its string_view keys stay valid
  // because statusName returns literals.
  for (const FittedRecord& record : fit.records) {
    if (record.status != RecordStatus::used && record.status != RecordStatus::rejected) {
      ++excluded[statusName(record.status)];
    }
  }
  if (!excluded.empty()) {
    text += "Excluded:";
    bool first = true;
    for (const auto& [rule, count] : excluded) {
      text += (first ? " " : ", ") + std::to_string(count) + " " + std::string(rule);
      first = false;
    }
    text += "\n";
  }
  if (sources.request.observerOffsets) {
    for (const FitSegment& segment : fit.segments) {
      if (!segment.law.solved) continue;
      std::string line = "Offsets (" + segment.name + "):";
      bool any = false;
      // The names and the law's offsets share one index, the order in which the observers first
      // appear in the segment.
      for (std::size_t i = 0; i < segment.offsetObservers.size(); ++i) {
        if (!segment.law.hasOffset[i]) continue;
        line += (any ? ", " : " ") + printableText(segment.offsetObservers[i]) + " " + signedFixed(segment.law.offsets[i], 2);
        any = true;
      }
      text += line + (any ? "" : " none") + "\n";
    }
  }
  if (file.malformed > 0) {
    text += "Malformed lines, skipped: " + std::to_string(file.malformed) + "\n";
    for (const icq::Problem& problem : file.problems) {
      text += "  line " + std::to_string(problem.line) + ": " + problem.reason + "\n";
    }
    // The list of problems can be shorter than the count: 12 malformed lines with 10 listed end in
    // "and 2 more".
    if (file.malformed > file.problems.size()) {
      text += "  and " + std::to_string(file.malformed - file.problems.size()) + " more\n";
    }
  }
  return text;
}

// Each branch below writes the same number of commas, so a row keeps its 11 columns whatever is
// missing. Here H and n come before both sigmas, unlike in the report's table.
std::string fitCsv(const ObservationFit& fit) {
  std::string text = "segment,from_ut,to_ut,n_used,n_rejected,n_excluded,H,n,H_sigma,n_sigma,rms_mag\r\n";
  for (const FitSegment& segment : fit.segments) {
    const LawFit& law = segment.law;
    std::string name = segment.name;
    for (char& c : name) c = c == ' ' ? '_' : c;
    text += name + ",";
    if (segment.from <= segment.to) {
      text += minute(segment.from, 'T') + "," + minute(segment.to, 'T') + ",";
    } else {
      text += ",,";
    }
    // Without a law both counts are 0, whereas the report's table shows the selected records in
    // its second column.
    text += std::to_string(law.solved ? law.used : 0) + "," + std::to_string(law.solved ? law.rejected : 0) + "," +
            std::to_string(segment.excluded) + ",";
    if (law.solved) {
      text += fixedText(law.h, 4) + "," + fixedText(law.n, 4) + "," + fixedText(law.hSigma, 4) + "," + fixedText(law.nSigma, 4) + "," +
              fixedText(law.rmsMag, 4);
    } else {
      // Four commas make five empty cells, for H, n, the two sigmas and the rms.
      text += ",,,,";
    }
    text += "\r\n";
  }
  return text;
}

// Looks each record up in the file by its stored index, so the file's records must not have been
// reordered or removed since the fit.
std::string residualsCsv(const ObservationFit& fit, const icq::File& file) {
  std::string text =
      "line,date_ut,observer,method,mag,delta_au,r_au,reduced_mag,model_mag,residual_mag,status\r\n";
  for (const FittedRecord& fitted : fit.records) {
    const icq::Record& record = file.records[fitted.index];
    text += std::to_string(record.line) + ",";
    char date[32];
    text += std::string(date, formatIsoSecond(record.date, 'T', date)) + ",";
    text += csvTextCell(printableText(record.observer)) + ",";
    text += csvTextCell(record.method == ' ' ? std::string() : std::string(1, record.method)) + ",";
    text += (record.magnitude ? fixedText(*record.magnitude, 1) : std::string()) + ",";
    text += (fitted.deltaAu ? fixedText(*fitted.deltaAu, 6) : std::string()) + ",";
    text += (fitted.rAu ? fixedText(*fitted.rAu, 6) : std::string()) + ",";
    // Takes out the distance from the Earth: magnitude 10.0 at delta 2 AU gives 10.0 - 1.505 =
    // 8.495. Excluded records get this figure too when they have a magnitude and a place.
    text += (record.magnitude && fitted.deltaAu ? fixedText(*record.magnitude - 5.0 * std::log10(*fitted.deltaAu), 3)
                                                : std::string()) + ",";
    // Only used and rejected records were compared with a solved law; for the others the model and
    // residual fields hold no result, so their cells stay empty.
    const bool fitted_ = fitted.status == RecordStatus::used || fitted.status == RecordStatus::rejected;
    text += (fitted_ ? fixedText(fitted.modelMag, 3) : std::string()) + ",";
    text += (fitted_ ? fixedText(fitted.residualMag, 3) : std::string()) + ",";
    text += std::string(statusName(fitted.status)) + "\r\n";
  }
  return text;
}

}  // namespace cometpos::brightness

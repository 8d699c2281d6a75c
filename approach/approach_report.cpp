/*
 * Formats a list of close approaches as CSV or as text in columns and writes it line by line to a
 * channel. writeApproaches handles CSV first and returns from there; the text path prints its
 * headings, then goes through the list twice, first for true approaches and then for the range's
 * ends. Each row is assembled in a Line, by the padding helpers or by plain joins, before it is
 * printed. The channel's error is tested after each row, and the final flush gives the result.
 */
#include "approach/approach_report.h"

#include <algorithm>
#include <cmath>

#include "calendar/civil_date.h"
#include "text/csv.h"
#include "text/number_format.h"
#include "text/printable.h"

namespace cometpos::approach {

namespace {

// A limit as the header names it: "60", "12.5".
std::string limitText(double value) { return fixedText(value, std::round(value) == value ? 0 : 1); }

// A text at the left of a field of `width` columns, at least one blank after it.
void putLeft(Line& line, std::string_view text, int width) {
  // The width is measured by columnsOf rather than in bytes, as names may hold letters like the α
  // of "α Leo". A text too long is not cut: 25 columns in a field of 22 still get one blank and
  // push the rest 4 columns to the right.
  line.add(text).blanks(std::max(width - columnsOf(text), 1));
}

// A figure at the right of a field of `width` columns, at least one blank before it.
void putRight(Line& line, std::string_view text, int width) {
  line.blanks(std::max(width - columnsOf(text), 1)).add(text);
}

// kTimeWidth includes the two blanks written before the time, so the callers pass kTimeWidth - 2,
// which is 16, the length of "2024-04-14 03:12".
constexpr int kObjectWidth = 22, kTypeWidth = 24, kMagWidth = 5, kTimeWidth = 18, kSepWidth = 8, kPaWidth = 8,
              kVisibleWidth = 9;

// The position angle to the degree, 360 written 0.
std::string paText(const CloseApproach& a) {
  // The rounded value is tested because 359.7 is below 360 yet would print as "360"; it becomes
  // "0", while 359.4 stays "359".
  return fixedText(std::round(a.positionAngleDeg) >= 360 ? 0.0 : a.positionAngleDeg, 0);
}

}  // namespace

std::string approachTimeText(const CloseApproach& approach, TimeScale scale, char separator) {
  char text[32];
  return {text, formatIsoMinute(approach.at, scale, separator, text)};
}

bool writeApproaches(Channel& out, const std::vector<CloseApproach>& approaches, const ApproachReport& report,
                     bool csv) {
  const bool ut = report.scale == TimeScale::ut1;
  if (csv) {
    if (ut) {
      printText(out, "object,type,mag,time_ut,separation_arcmin,pa_deg");
    } else {
      printText(out, "object,type,mag,time_tt,separation_arcmin,pa_deg");
    }
    if (report.visibility) printText(out, ",visible");
    printText(out, "\r\n");
    for (const CloseApproach& a : approaches) {
      if (a.end != RangeEnd::none) continue;
      Line line;
      line.add(csvTextCell(a.object.name)) << ",";
      line.add(a.object.type) << ",";
      line.add(fixedText(a.object.magnitude, 2)) << ",";
      line.add(approachTimeText(a, report.scale, 'T'));
      if (ut) line << "Z";
      line << ",";
      line.add(fixedText(a.separationArcmin, 2)) << ",";
      line.add(fixedText(a.positionAngleDeg, 1));
      // An approach whose visibility was not set is written as "no".
      if (report.visibility) line.add(a.visible.value_or(false) ? ",yes" : ",no");
      // printLine ends the line, so only the carriage return is added here; the CSV heading goes
      // through printText and carries both characters itself.
      line << "\r";
      printLine(out, line);
      if (out.error != 0) return false;
    }
    return flushChannel(out);
  }
  for (const std::string& header : report.headerLines) {
    printString(out, printableText(header));
    endLine(out);
  }
  Line limits;
  limits << "close approaches within ";
  limits.add(limitText(report.limits.withinArcmin)) << "\u2032 of deep-sky objects to magnitude ";
  limits.add(limitText(report.limits.dsoMag)) << " and stars to V ";
  limits.add(limitText(report.limits.starMag)) << "; PA of the object from the comet";
  printLine(out, limits);
  Line heading;
  putLeft(heading, "object", kObjectWidth);
  putLeft(heading, "type", kTypeWidth);
  putRight(heading, "mag", kMagWidth);
  heading.blanks(2);
  putLeft(heading, ut ? "date (UT)  time" : "date (TT)  time", kTimeWidth - 2);
  putRight(heading, "sep (\u2032)", kSepWidth);
  putRight(heading, "PA (\u00B0)", kPaWidth);
  if (report.visibility) putRight(heading, "visible", kVisibleWidth);
  printLine(out, heading);
  // True for an empty list and also for one that holds only range ends, so "none" can still be
  // followed by "closest at" lines.
  if (std::none_of(approaches.begin(), approaches.end(), [](const CloseApproach& a) { return a.end == RangeEnd::none; })) {
    printText(out, "none");
    endLine(out);
  }
  for (const CloseApproach& a : approaches) {
    if (a.end != RangeEnd::none) continue;
    Line line;
    putLeft(line, a.object.name, kObjectWidth);
    putLeft(line, a.object.type, kTypeWidth);
    putRight(line, fixedText(a.object.magnitude, 1), kMagWidth);
    line.blanks(2);
    putLeft(line, approachTimeText(a, report.scale, ' '), kTimeWidth - 2);
    putRight(line, fixedText(a.separationArcmin, 1), kSepWidth);
    putRight(line, paText(a), kPaWidth);
    if (report.visibility) putRight(line, a.visible.value_or(false) ? "yes" : "no", kVisibleWidth);
    printLine(out, line);
    if (out.error != 0) return false;
  }
  for (const CloseApproach& a : approaches) {
    if (a.end == RangeEnd::none) continue;
    Line line;
    // RangeEnd::none was skipped above, so whatever is not the start is the end.
    line.add(a.end == RangeEnd::start ? "closest at the start of the range: " : "closest at the end of the range: ");
    line.add(a.object.name) << " (";
    line.add(a.object.type) << ", ";
    line.add(fixedText(a.object.magnitude, 1)) << ") ";
    line.add(approachTimeText(a, report.scale, ' ')) << ", ";
    line.add(fixedText(a.separationArcmin, 1)) << "\u2032, PA ";
    line.add(paText(a)) << "\u00B0";
    if (report.visibility) line.add(a.visible.value_or(false) ? ", visible" : ", not visible");
    printLine(out, line);
    if (out.error != 0) return false;
  }
  return flushChannel(out);
}

}  // namespace cometpos::approach

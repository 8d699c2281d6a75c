/*
 * Reads comet observations from fixed columns and matches them to comets by name. readRecords
 * splits the text into lines, screens them for bytes and length, and passes those that hold up to
 * recordOf, which cuts out the fields and stops at the first bad one with a reason. recordOf
 * relies on that screening and does not repeat it. designationOfName brings a comet's full name to
 * the same CometDesignation a record yields, so that namesComet can compare the two part by part.
 */
#include "icq/icq_records.h"

#include <cstdint>

#include "calendar/civil_date.h"
#include "text/lines.h"

namespace cometpos::icq {

namespace {

constexpr std::size_t kRecordColumns = 80;
constexpr std::size_t kLeastColumns = 76;  // through the observer code's first column
constexpr int kFirstYear = 1000, kLastYear = 3000;

// Columns first..last (1-based, both included) of a record padded to 80.
std::string_view columns(std::string_view record, std::size_t first, std::size_t last) {
  // Needs a record of at least `last` columns; recordOf pads to 80 first. Columns 12 to 15 become
  // substr(11, 4).
  return record.substr(first - 1, last - first + 1);
}

std::string_view trimmed(std::string_view text) {
  const std::size_t begin = text.find_first_not_of(' ');
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }

// Digits only (at most 9 of them), as a number.
std::optional<int> digitsValue(std::string_view text) {
  // Nine digits reach 999999999, which still fits a 32-bit int; a tenth could overflow it.
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (!isDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// A decimal as the ICQ writes one: an optional minus, digits, optionally a
// point and digits (at least one digit in all).
std::optional<double> decimalValue(std::string_view text) {
  bool negative = false;
  if (!text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  double value = 0.0, scale = 1.0;
  bool point = false, digit = false;
  for (const char c : text) {
    // A second point fails this test, is no digit either, and so ends in the refusal below.
    if (c == '.' && !point) {
      point = true;
    } else if (isDigit(c)) {
      digit = true;
      if (point) {
        // The scale shrinks before it is used: "9.25" goes 9, then 9 + 2 * 0.1, then 9.2 + 5 *
        // 0.01.
        scale /= 10.0;
        value += (c - '0') * scale;
      } else {
        value = value * 10.0 + (c - '0');
      }
    } else {
      return std::nullopt;
    }
  }
  // This refuses "", "-" and ".", while "5." and ".5" pass.
  if (!digit) return std::nullopt;
  return negative ? -value : value;
}

// A provisional designation without blanks: year, half-month letter (A-Y
// but I), one or two digits.
bool isProvisional(std::string_view text) {
  // Four digits of year, one letter and one or two digits make 6 or 7 characters. The length is
  // tested first because the fixed indexes below depend on it.
  if (text.size() < 6 || text.size() > 7) return false;
  const std::optional<int> year = digitsValue(text.substr(0, 4));
  if (!year || *year < kFirstYear || *year > kLastYear) return false;
  if (!isUpper(text[4]) || text[4] == 'I' || text[4] == 'Z') return false;
  return digitsValue(text.substr(5)).has_value();
}

int daysInMonth(std::int64_t year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // The month must already be 1 to 12, as it indexes the table. 1900 is no leap year and 2000 is
  // one.
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// The record of a line of at least kLeastColumns columns, all of them
// printable ASCII; else the reason it is none.
std::optional<Record> recordOf(std::string_view line, std::size_t number, std::string& reason) {
  std::string record(line.substr(0, kRecordColumns));
  // Padding lets the fixed indexes and columns calls below stay in range for a line of 76 to 79
  // columns.
  record.resize(kRecordColumns, ' ');
  Record parsed;
  parsed.line = number;
  const std::string_view text = record;
  const std::string_view periodic = trimmed(columns(text, 1, 3));
  if (!periodic.empty()) {
    const std::optional<int> value = digitsValue(periodic);
    // The comma operator stores the reason and then yields nullopt, so one return does both; the
    // refusals below use the same form. Zero is refused because periodicNumber 0 stands for none.
    if (!value || *value == 0) return reason = "the periodic number (columns 1-3) is not a number", std::nullopt;
    parsed.comet.periodicNumber = *value;
  }
  const std::string_view designation = trimmed(columns(text, 4, 9));
  // A single letter there is the orbit's type after a periodic number ("  2P").
  const bool orbitType = designation.size() == 1 && isUpper(designation[0]) && parsed.comet.periodicNumber > 0;
  if (!designation.empty() && !orbitType) {
    if (!isProvisional(designation)) {
      return reason = "the designation (columns 4-9) is not one like 1995O1", std::nullopt;
    }
    parsed.comet.provisional = std::string(designation);
  }
  if (parsed.comet.periodicNumber == 0 && parsed.comet.provisional.empty()) {
    return reason = "no comet named (columns 1-9 blank)", std::nullopt;
  }
  const char fragment = text[9];
  if (fragment != ' ') {
    if (!isUpper(fragment) && !isLower(fragment)) return reason = "the fragment (column 10) is not a letter", std::nullopt;
    // Raised to upper case because designationOfName yields upper-case fragments and namesComet
    // compares the letters exactly.
    parsed.comet.fragment = isLower(fragment) ? static_cast<char>(fragment - 'a' + 'A') : fragment;
  }
  const std::optional<int> year = digitsValue(columns(text, 12, 15));
  const std::optional<int> month = digitsValue(trimmed(columns(text, 17, 18)));
  const std::optional<double> day = decimalValue(trimmed(columns(text, 20, 24)));
  // Indexes count from 0, so text[15] and text[18] are columns 16 and 19, the gaps between the
  // parts. The year is not trimmed, so a blank inside its four columns fails too.
  if (!year || !month || !day || text[15] != ' ' || text[18] != ' ') {
    return reason = "the date (columns 12-24) is not YYYY MM DD.dd", std::nullopt;
  }
  // The month's range is tested before daysInMonth is reached, which needs it. The day may carry a
  // fraction up to the end of the month: in January 31.99 passes and 32.0 does not.
  if (*year < kFirstYear || *year > kLastYear || *month < 1 || *month > 12 || !(*day >= 1.0) ||
      !(*day < daysInMonth(*year, *month) + 1.0)) {
    return reason = "the date (columns 12-24) is out of range", std::nullopt;
  }
  // The day's fraction is the time: day 24.50 lies 23.5 days after the first of the month at 0h.
  parsed.date = UtDays(static_cast<double>(daysFromCivil(*year, *month, 1)) + (*day - 1.0));
  parsed.method = text[26];
  parsed.notSeen = text[27] == '[';
  const std::string_view magnitude = trimmed(columns(text, 29, 32));
  // A blank field leaves the magnitude without a value, which differs from a magnitude of 0.
  if (!magnitude.empty()) {
    const std::optional<double> value = decimalValue(magnitude);
    if (!value || !(*value >= -30.0 && *value <= 40.0)) {
      return reason = "the magnitude (columns 29-32) is not a number from -30 to 40", std::nullopt;
    }
    parsed.magnitude = *value;
  }
  parsed.poorConditions = text[32] == ':';
  parsed.observer = std::string(trimmed(columns(text, 76, 80)));
  return parsed;
}

}  // namespace

File readRecords(std::string_view text) {
  File file;
  text = withoutByteOrderMark(text);
  std::size_t number = 0;
  for (std::size_t begin = 0; begin < text.size();) {
    const TextLine line = lineAt(text, begin);
    begin = line.next;
    // Counted before any line is skipped, so the numbers in records and problems are those of the
    // text itself.
    ++number;
    if (line.text.find_first_not_of(" \t") == std::string_view::npos) {
      ++file.blankLines;
      continue;
    }
    std::string reason;
    const std::string_view head = line.text.substr(0, kRecordColumns);
    for (const char c : head) {
      // Where char is signed, bytes from 0x80 up would be negative and compare as control
      // characters without this cast.
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || byte >= 0x7F) {
        reason = byte >= 0x80 ? "a byte outside ASCII in the first 80 columns"
                              : "a control character in the first 80 columns";
        break;
      }
    }
    if (reason.empty() && line.text.size() < kLeastColumns) {
      reason = "a short line (" + std::to_string(line.text.size()) + " columns; a record has 80)";
    }
    std::optional<Record> record;
    if (reason.empty()) record = recordOf(line.text, number, reason);
    if (record) {
      file.records.push_back(std::move(*record));
    } else {
      ++file.malformed;
      // The count above keeps rising past the limit, while the list stops growing, so a large
      // unsuitable file cannot fill memory with reasons.
      if (file.problems.size() < kMaxListedProblems) file.problems.push_back({number, std::move(reason)});
    }
  }
  return file;
}

std::optional<CometDesignation> designationOfName(std::string_view name) {
  // The designation ends at the name's first '(' or its end.
  name = trimmed(name.substr(0, name.find('(')));
  CometDesignation comet;
  const std::size_t slash = name.find('/');
  std::string_view head = slash == std::string_view::npos ? name : name.substr(0, slash);
  std::string_view tail = slash == std::string_view::npos ? std::string_view() : name.substr(slash + 1);
  // A fragment after '-': "73P-B", "2019 Y4-B".
  const auto fragmentOf = [&comet](std::string_view& part) {
    const std::size_t dash = part.rfind('-');
    // Only a single capital at the very end counts: "73P-B" has its dash at 3 and a size of 5,
    // while a longer part after the dash stays in place.
    if (dash != std::string_view::npos && dash + 2 == part.size() && isUpper(part[dash + 1])) {
      comet.fragment = part[dash + 1];
      part = part.substr(0, dash);
    }
  };
  std::size_t digits = 0;
  while (digits < head.size() && isDigit(head[digits])) ++digits;
  if (digits > 0 && digits < head.size() && digits <= 4 && (head[digits] == 'P' || head[digits] == 'D' ||
                                                            head[digits] == 'I')) {
    std::string_view rest = head;
    fragmentOf(rest);
    // Once the fragment is cut, just the number and its letter may remain, so "12Px" is refused.
    if (rest.size() != digits + 1) return std::nullopt;
    // The dereference holds because head starts with one to four digits here.
    comet.periodicNumber = *digitsValue(head.substr(0, digits));
    return comet.periodicNumber > 0 ? std::optional(comet) : std::nullopt;
  }
  if (head.size() != 1 || tail.empty()) return std::nullopt;
  tail = trimmed(tail.substr(0, tail.find_first_of("(")));
  // "1995 O1" possibly followed by a name after another blank: the first two words.
  const std::size_t blank = tail.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  // For "C/2019 Y4-B (ATLAS)" the tail is "2019 Y4-B" and number starts as "Y4-B"; fragmentOf
  // takes the B, and the joined text is "2019Y4".
  std::string_view number = tail.substr(blank + 1);
  number = number.substr(0, number.find(' '));
  fragmentOf(number);
  const std::string provisional = std::string(tail.substr(0, blank)) + std::string(number);
  if (!isProvisional(provisional)) return std::nullopt;
  comet.provisional = provisional;
  return comet;
}

bool namesComet(const CometDesignation& record, const CometDesignation& comet) {
  if (record.fragment != comet.fragment) return false;
  // When both sides have a number it decides alone, even if their provisional designations differ.
  if (record.periodicNumber > 0 && comet.periodicNumber > 0) return record.periodicNumber == comet.periodicNumber;
  // The test for empty keeps two designations that both lack a provisional part from matching each
  // other.
  return !record.provisional.empty() && record.provisional == comet.provisional;
}

bool isVisualMethod(char method) {
  return method == 'S' || method == 'B' || method == 'M' || method == 'I' || method == 'E';
}

bool isCcdMethod(char method) { return method == 'C'; }

}  // namespace cometpos::icq

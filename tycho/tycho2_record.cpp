/*
 * Turns one fixed-column line of the catalogue into a star, or into a message naming the first
 * thing found wrong. The length is checked before anything else, because the later steps index the
 * line by byte; the separators follow, then the fields in turn. The field helpers tell a blank
 * field from a bad one by whether problem is still empty, so it must be empty when they are
 * called.
 */
#include "tycho/tycho2_record.h"

#include <array>
#include <charconv>
#include <cmath>

namespace cometpos::tycho {
namespace {

// The separators' bytes, 1-based as the ReadMe counts (TYC1 and TYC2, TYC2
// and TYC3 are separated by blanks).
constexpr std::array<int, 31> kSeparators = {13,  15,  28,  41,  49,  57,  61,  65,  70,  75,  83,
                                              91,  94,  98,  102, 106, 110, 117, 123, 130, 136, 140,
                                              142, 152, 165, 178, 183, 188, 194, 200, 202};

// Columns stay as the ReadMe counts them and become offsets only where they are used: {16, 27} is
// the 12 characters line[15] to line[26].
struct Field {
  int first, last;  // 1-based bytes, inclusive
};

std::string at(int byte, const char* what) { return "byte " + std::to_string(byte) + ": " + what; }

bool blank(std::string_view line, Field f) {
  for (int i = f.first; i <= f.last; ++i) {
    if (line[static_cast<std::size_t>(i - 1)] != ' ') return false;
  }
  return true;
}

// A Fortran I or F field: blanks, then an optional sign, digits with at most
// one point (for F), then nothing. Nothing for a blank field; `problem` set
// for anything else that is no number.
std::optional<double> number(std::string_view line, Field f, bool fraction, std::string& problem) {
  std::string_view text = line.substr(static_cast<std::size_t>(f.first - 1), static_cast<std::size_t>(f.last - f.first + 1));
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  // A blank sets no problem: required turns it into an error, magnitude accepts it.
  if (text.empty()) return std::nullopt;
  std::string_view digits = text;
  if (digits.front() == '-' || digits.front() == '+') digits.remove_prefix(1);
  int points = 0, count = 0;
  // Checked by hand because from_chars would also take an exponent, "inf" or "nan". A blank after
  // the digits is refused too, so a number has to reach the last byte of its field.
  for (const char c : digits) {
    if (c == '.' && fraction) {
      ++points;
    } else if (c >= '0' && c <= '9') {
      ++count;
    } else {
      problem = at(f.first, "no number");
      return std::nullopt;
    }
  }
  if (count == 0 || points > 1) {
    problem = at(f.first, "no number");
    return std::nullopt;
  }
  // from_chars takes a leading minus but no plus.
  if (text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) {
    problem = at(f.first, "no number");
    return std::nullopt;
  }
  return value;
}

// A field that must hold a number within [low, high].
std::optional<double> required(std::string_view line, Field f, bool fraction, double low, double high,
                               std::string& problem) {
  const auto value = number(line, f, fraction, problem);
  if (!value) {
    if (problem.empty()) problem = at(f.first, "blank");
    return std::nullopt;
  }
  if (!(*value >= low && *value <= high)) {
    problem = at(f.first, "out of range");
    return std::nullopt;
  }
  return value;
}

// A magnitude field, blank or within [-2, 20].
bool magnitude(std::string_view line, Field f, std::optional<double>& value, std::string& problem) {
  // An empty value does not by itself mean failure, so problem decides: a blank field leaves value
  // empty and returns true.
  value = number(line, f, true, problem);
  if (!problem.empty()) return false;
  if (value && !(*value >= -2 && *value <= 20)) {
    problem = at(f.first, "out of range");
    return false;
  }
  return true;
}

}  // namespace

std::optional<Tycho2Star> readTycho2Record(std::string_view line, std::string& problem) {
  problem.clear();
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.size() != kTycho2RecordBytes) {
    problem = std::to_string(line.size()) + " bytes, not " + std::to_string(kTycho2RecordBytes);
    return std::nullopt;
  }
  for (const int byte : kSeparators) {
    if (line[static_cast<std::size_t>(byte - 1)] != '|') {
      problem = at(byte, "no '|'");
      return std::nullopt;
    }
  }
  // Offsets 4 and 10 are bytes 5 and 11. They hold a blank instead of '|', so the loop over
  // kSeparators does not cover them.
  if (line[4] != ' ' || line[10] != ' ') {
    problem = at(line[4] != ' ' ? 5 : 11, "no blank between the parts of the TYC number");
    return std::nullopt;
  }
  Tycho2Star star{};
  const auto tyc1 = required(line, {1, 4}, false, 1, 9999, problem);
  if (!tyc1) return std::nullopt;
  const auto tyc2 = required(line, {6, 10}, false, 1, 99999, problem);
  if (!tyc2) return std::nullopt;
  const auto tyc3 = required(line, {12, 12}, false, 1, 9, problem);
  if (!tyc3) return std::nullopt;
  // The three were read without a decimal point and within small ranges, so the casts from double
  // lose nothing.
  star.tyc1 = static_cast<int>(*tyc1);
  star.tyc2 = static_cast<int>(*tyc2);
  star.tyc3 = static_cast<int>(*tyc3);

  const char flag = line[13];
  if (flag != ' ' && flag != 'P' && flag != 'X') {
    problem = at(14, "not a position flag (' ', 'P' or 'X')");
    return std::nullopt;
  }
  // RA 360.00000000 is no place of [0, 360): the catalogue has none.
  constexpr double kBelow360 = 359.999999995;
  if (flag == 'X') {
    // The upper bound lies half a unit of the eighth decimal below 360: 359.99999999 passes,
    // 360.00000000 does not. The proper motions keep the zeros of star{}.
    const auto ra = required(line, {153, 164}, true, 0, kBelow360, problem);
    if (!ra) return std::nullopt;
    const auto dec = required(line, {166, 177}, true, -90, 90, problem);
    if (!dec) return std::nullopt;
    star.raJ2000Deg = *ra;
    star.decJ2000Deg = *dec;
  } else {
    const auto ra = required(line, {16, 27}, true, 0, kBelow360, problem);
    if (!ra) return std::nullopt;
    const auto dec = required(line, {29, 40}, true, -90, 90, problem);
    if (!dec) return std::nullopt;
    const auto pmRa = required(line, {42, 48}, true, -99999.9, 99999.9, problem);
    if (!pmRa) return std::nullopt;
    const auto pmDec = required(line, {50, 56}, true, -99999.9, 99999.9, problem);
    if (!pmDec) return std::nullopt;
    star.raJ2000Deg = *ra;
    star.decJ2000Deg = *dec;
    star.pmRaCosDecMasYr = *pmRa;
    star.pmDecMasYr = *pmDec;
  }

  std::optional<double> bt, vt;
  if (!magnitude(line, {111, 116}, bt, problem) || !magnitude(line, {124, 129}, vt, problem)) return std::nullopt;
  if (!bt && !vt) {
    problem = "no magnitude (BT and VT blank)";
    return std::nullopt;
  }
  // With BT 11.0 and VT 10.0 this gives 10.0 - 0.090 * 1.0 = 9.91. The test above guarantees one
  // of the two, so the last branch can read BT.
  star.vMag = bt && vt ? *vt - 0.090 * (*bt - *vt) : vt ? *vt : *bt;

  // Blank is tested first because required would refuse it; hip then keeps the 0 of star{}.
  if (!blank(line, {143, 148})) {
    const auto hip = required(line, {143, 148}, false, 1, 999999, problem);
    if (!hip) return std::nullopt;
    star.hip = static_cast<int>(*hip);
  }
  return star;
}

}  // namespace cometpos::tycho

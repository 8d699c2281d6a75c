/*
 * Turns a typed date into days from 2000 January 1. A caller first gets a reading from
 * clockReadingFor and then passes it with the same text to parseDateText, which looks for the
 * three words and otherwise consumes the text from the front, piece by piece. The helpers digits
 * and take shorten the view only when they succeed, and whatever is left over at the end makes the
 * date invalid.
 */
#include "calendar/date_text.h"

#include "calendar/civil_date.h"

namespace cometpos {

const char* const kDateTextForms =
    "YYYY-MM-DD, YYYY-M-D, YYYY-MM-DDTHH:MM, YYYY-MM-DDTHH:MM:SS (a blank for the T),"
    " today, tomorrow or now";

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a run of `least` to `most` decimal digits from the text's front.
std::optional<int> digits(std::string_view& text, std::size_t least, std::size_t most) {
  std::size_t count = 0;
  int value = 0;
  while (count < text.size() && count < most && isDigit(text[count])) {
    value = value * 10 + (text[count] - '0');
    ++count;
  }
  if (count < least) return std::nullopt;
  text.remove_prefix(count);
  return value;
}

// Takes the character from the text's front when it is one of `accepted`.
bool take(std::string_view& text, std::string_view accepted) {
  if (text.empty() || accepted.find(text.front()) == std::string_view::npos) return false;
  text.remove_prefix(1);
  return true;
}

}  // namespace

// Only the letters A to Z of the text are folded, so a word holding a capital would never match
// it.
bool isWordInAnyCase(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != word[i]) return false;
  }
  return true;
}

// An empty result means the clock failed; text that is not one of the words still gets a reading,
// which parseDateText then leaves unused.
std::optional<ClockReading> clockReadingFor(std::string_view text, const ClockSource& clock, std::string& problem) {
  const bool local = isWordInAnyCase(text, "today") || isWordInAnyCase(text, "tomorrow");
  if (!local && !isWordInAnyCase(text, "now")) return ClockReading{};
  return clock(local, problem);
}

std::optional<double> parseDateText(std::string_view text, const ClockReading& clock, TimeScale scale) {
  // The scale matters only here: a typed date gives the same number on either scale.
  if (isWordInAnyCase(text, "now")) return daysOn(clock.now, scale);
  if (isWordInAnyCase(text, "today")) return static_cast<double>(clock.localDate);
  if (isWordInAnyCase(text, "tomorrow")) return static_cast<double>(clock.localDate + 1);

  int sign = 1;
  if (take(text, "-")) {
    sign = -1;
  } else {
    take(text, "+");
  }
  const std::optional<int> year = digits(text, 4, 4);
  if (!year || !take(text, "-")) return std::nullopt;
  const std::optional<int> month = digits(text, 1, 2);
  if (!month || !take(text, "-")) return std::nullopt;
  const std::optional<int> day = digits(text, 1, 2);
  if (!day) return std::nullopt;
  int hour = 0, minute = 0, second = 0;
  if (!text.empty()) {
    if (!take(text, "Tt ")) return std::nullopt;
    const std::optional<int> h = digits(text, 1, 2);
    if (!h || !take(text, ":")) return std::nullopt;
    const std::optional<int> m = digits(text, 2, 2);
    if (!m) return std::nullopt;
    // Starts at 0 so that absent seconds pass, while a colon without two digits after it empties
    // the value and is refused below.
    std::optional<int> s = 0;
    if (take(text, ":")) s = digits(text, 2, 2);
    if (!s || !text.empty()) return std::nullopt;
    hour = *h;
    minute = *m;
    second = *s;
  }
  const std::int64_t y = sign * std::int64_t{*year};
  // A coarse check that keeps the month within what daysFromCivil can count; the length of the
  // particular month is tested by the round trip below.
  if (*month < 1 || *month > 12 || *day < 1 || *day > 31) return std::nullopt;
  const std::int64_t days = daysFromCivil(y, *month, *day);
  const CivilDate back = civilFromDays(days);  // 2023-02-30 comes back as March 2
  if (back.month != *month || back.day != *day) return std::nullopt;
  if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
  return static_cast<double>(days) + (hour * 3600 + minute * 60 + second) / 86400.0;
}

}  // namespace cometpos

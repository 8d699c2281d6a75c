/*
 * Converts between day counts from 2000 January 1 and calendar dates, and reads and writes them as
 * ISO text. Both conversions work in 400-year eras of 146097 days counted from March, so a year's
 * leap day falls at its end. Reading checks every field before daysFromCivil sees it; writing
 * rounds the instant first, then splits it into day and time and passes the day to civilFromDays.
 * The character-buffer writers add no terminating null, so callers rely on the returned length.
 */
#include "calendar/civil_date.h"

#include <algorithm>
#include <cmath>

namespace cometpos {

namespace {

// Days from 0000 March 1 to 2000 January 1.
constexpr std::int64_t kEpoch = 730425;

// Rounds toward minus infinity where C++ division truncates: -1 over 400 gives -1, not 0.
// Remainders taken from it stay in 0..b-1 for dates before the epoch.
std::int64_t floorDivide(std::int64_t a, std::int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

bool isLeap(std::int64_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int daysInMonth(std::int64_t year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeap(year) ? 29 : kDays[month - 1];
}

// A run of exactly `count` decimal digits at text[at..], as a number.
std::optional<int> digits(std::string_view text, std::size_t at, std::size_t count) {
  if (text.size() < at + count) return std::nullopt;
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// Fills the field from its right end, padding with zeros. The value must not be negative, and
// digits beyond the width are dropped.
char* writeDigits(char* out, std::int64_t value, int width) {
  char* end = out + width;
  for (char* p = end; p != out;) {
    *--p = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return end;
}

}  // namespace

// Counting years from March, so that the leap day ends the year.
std::int64_t daysFromCivil(std::int64_t year, int month, int day) {
  // January and February count as the last months of the previous March-based year.
  year -= month <= 2;
  const std::int64_t era = floorDivide(year, 400);
  const std::int64_t yearOfEra = year - era * 400;
  // The term (153 m + 2) / 5 gives the days before month m, with March as 0: for April, m = 1 and
  // 155 / 5 = 31.
  const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - kEpoch;
}

CivilDate civilFromDays(std::int64_t days) {
  days += kEpoch;
  const std::int64_t era = floorDivide(days, 146097);
  const std::int64_t dayOfEra = days - era * 146097;
  // Removing the leap days first keeps the division by 365 from reaching the next year early: the
  // era's last day, 146096, becomes 145999 and gives year 399, not 400.
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Inverts the month formula of daysFromCivil: day 30 gives 152 / 153 = 0, March, and day 31
  // gives 157 / 153 = 1, April.
  const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
  const int month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
  return {yearOfEra + era * 400 + (month <= 2), month, day};
}

std::optional<double> parseIsoDate(std::string_view text) {
  int sign = 1;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    sign = text.front() == '-' ? -1 : 1;
    text.remove_prefix(1);
  }
  // The length is settled before the separators are indexed below.
  if (text.size() != 10 && text.size() != 16) return std::nullopt;
  const std::optional<int> year = digits(text, 0, 4), month = digits(text, 5, 2),
                           day = digits(text, 8, 2);
  if (!year || !month || !day || text[4] != '-' || text[7] != '-') return std::nullopt;
  const std::int64_t y = sign * std::int64_t{*year};
  // The month's range is tested first because daysInMonth indexes its table with it.
  if (*month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(y, *month)) return std::nullopt;
  int minutes = 0;
  if (text.size() == 16) {
    const std::optional<int> hour = digits(text, 11, 2), minute = digits(text, 14, 2);
    if (text[10] != 'T' || text[13] != ':' || !hour || !minute || *hour > 23 || *minute > 59) {
      return std::nullopt;
    }
    minutes = *hour * 60 + *minute;
  }
  return static_cast<double>(daysFromCivil(y, *month, *day)) + minutes / 1440.0;
}

CalendarDate calendarDateOf(double days) {
  // Floor keeps the fraction non-negative before 2000: -0.25 becomes day -1 and 0.75, hence 1999
  // December 31.75.
  const double whole = std::floor(days);
  const CivilDate date = civilFromDays(static_cast<std::int64_t>(whole));
  return {static_cast<float>(date.year), static_cast<float>(date.month),
          static_cast<float>(date.day + (days - whole))};
}

namespace {

// The instant rounded to the minute (unit 60) or to the second (unit 1),
// as formatIsoMinute and formatIsoSecond write it.
std::size_t formatIso(double days, char separator, std::int64_t unit, char* text) {
  const std::int64_t perDay = 86400 / unit;
  // Rounding comes before the split so that a carry reaches the date: 23:59:40 to the minute
  // becomes 00:00 of the next day, never 24:00.
  const auto units = static_cast<std::int64_t>(std::llround(days * static_cast<double>(perDay)));
  const std::int64_t day = floorDivide(units, perDay);
  const std::int64_t secondOfDay = (units - day * perDay) * unit;
  const CivilDate date = civilFromDays(day);
  char* out = text;
  std::int64_t year = date.year;
  if (year < 0) {
    *out++ = '-';
    year = -year;
  }
  int width = 4;
  // Years from 10000 on widen the field, since writeDigits would otherwise cut their leading
  // digits.
  for (std::int64_t y = year; y >= 10000; y /= 10) ++width;
  out = writeDigits(out, year, width);
  *out++ = '-';
  out = writeDigits(out, date.month, 2);
  *out++ = '-';
  out = writeDigits(out, date.day, 2);
  *out++ = separator;
  out = writeDigits(out, secondOfDay / 3600, 2);
  *out++ = ':';
  out = writeDigits(out, secondOfDay / 60 % 60, 2);
  if (unit == 1) {
    *out++ = ':';
    out = writeDigits(out, secondOfDay % 60, 2);
  }
  return static_cast<std::size_t>(out - text);
}

}  // namespace

std::size_t formatIsoMinute(double days, char separator, char* text) {
  return formatIso(days, separator, 60, text);
}

std::string formatUtOffset(std::int64_t offsetSeconds) {
  // Capping at two days keeps the hours at 48 or less, within the two digits that the lambda can
  // write.
  const std::int64_t magnitude = std::min<std::int64_t>(offsetSeconds < 0 ? -offsetSeconds : offsetSeconds, 2 * 86400);
  char text[16];
  char* at = text;
  *at++ = offsetSeconds < 0 ? '-' : '+';
  const auto two = [&at](std::int64_t value) {
    *at++ = static_cast<char>('0' + value / 10);
    *at++ = static_cast<char>('0' + value % 10);
  };
  two(magnitude / 3600);
  *at++ = ':';
  two(magnitude / 60 % 60);
  if (magnitude % 60 != 0) {
    *at++ = ':';
    two(magnitude % 60);
  }
  return std::string(text, static_cast<std::size_t>(at - text));
}

std::size_t formatIsoSecond(double days, char separator, char* text) {
  return formatIso(days, separator, 1, text);
}

std::string formatIsoDate(double days) {
  char text[32];
  // The blank separator marks where the date ends, whatever the year's width.
  const std::string written(text, formatIsoMinute(days, ' ', text));
  return written.substr(0, written.find(' '));
}

}  // namespace cometpos

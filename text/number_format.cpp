#include "text/number_format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace cometpos {

namespace {

__extension__ typedef unsigned __int128 Wide;  // GCC and Clang both have it

// 10^n for n from 0 to 38, exactly.
constexpr std::array<Wide, 39> kPowersOfTen = [] {
  std::array<Wide, 39> powers{};
  Wide p = 1;
  for (Wide& power : powers) {
    power = p;
    p *= 10;
  }
  return powers;
}();

Wide powerOfTen(int n) { return kPowersOfTen[static_cast<std::size_t>(n)]; }

// "00", "01", ... "99" one after another.
constexpr std::array<char, 200> kDigitPairsTable = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();
const char* const kDigitPairs = kDigitPairsTable.data();

// The seven significant digits of a positive finite float, correctly
// rounded (a tie to even), and the decimal exponent of the first: value is
// about digits * 10^(exponent - 6), 10^6 <= digits < 10^7. From the exact
// value m * 2^e in 128-bit integers; false where that does not fit (values
// below about 1e-24, subnormals, the top binade), which to_chars then formats.
bool sevenDigits(float value, std::uint32_t& digits, int& exponent) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int biased = static_cast<int>((bits >> 23) & 0xFFu);
  if (biased == 0 || biased >= 255) return false;
  const Wide m = (bits & 0x7FFFFFu) | 0x800000u;
  const int e = biased - 150;  // value = m * 2^e
  // floor(log10(value)) is floor((biased - 127) log10 2) or one more.
  int x = ((biased - 127) * 78913) >> 18;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int p = 6 - x;  // want floor(value * 10^p) in [10^6, 10^7)
    Wide whole, rest, unit;  // value * 10^p = whole + rest / unit, exactly
    if (p >= 0) {
      if (p > 30 || e < -127) return false;
      const Wide scaled = m * powerOfTen(p);
      if (e >= 0) {
        if (e > 40) return false;
        whole = scaled << e;
        rest = 0;
        unit = 1;
      } else {
        unit = Wide{1} << -e;
        whole = scaled >> -e;
        rest = scaled & (unit - 1);
      }
    } else {
      if (p < -38 || e < 0 || e > 103) return false;
      unit = powerOfTen(-p);
      const Wide shifted = m << e;
      whole = shifted / unit;
      rest = shifted % unit;
    }
    if (whole >= 10000000u) {
      ++x;
      continue;
    }
    if (whole < 1000000u) {
      --x;
      continue;
    }
    const Wide twice = rest * 2;  // rest < unit <= 2^127: no overflow
    if (twice > unit || (twice == unit && (whole & 1u) != 0)) ++whole;
    if (whole == 10000000u) {
      whole = 1000000u;
      ++x;
    }
    digits = static_cast<std::uint32_t>(whole);
    exponent = x;
    return true;
  }
  return false;
}

// The seven digits of sevenDigits as characters, the first first.
void digitCharacters(std::uint32_t digits, char (&d)[7]) {
  for (int i = 6; i >= 0; --i) {
    d[i] = static_cast<char>('0' + digits % 10);
    digits /= 10;
  }
}

}  // namespace

std::size_t formatNumber(float value, char* text) {
  if (value == 0.0f) {
    text[0] = '0';
    return 1;
  }
  // The same text as "%.7g": seven significant digits, trailing zeros dropped,
  // fixed notation for exponents from -4 to 6, else d.dddddde+XX.
  std::uint32_t digits = 0;
  int exponent = 0;
  if (!sevenDigits(std::fabs(value), digits, exponent)) {
    const std::to_chars_result r =
        std::to_chars(text, text + kNumberTextSize, value, std::chars_format::general, 7);
    return static_cast<std::size_t>(r.ptr - text);
  }
  char d[7];
  digitCharacters(digits, d);
  int count = 7;
  while (count > 1 && d[count - 1] == '0') --count;

  char* out = text;
  if (value < 0.0f) *out++ = '-';
  if (exponent < -4 || exponent >= 7) {
    *out++ = d[0];
    if (count > 1) {
      *out++ = '.';
      for (int i = 1; i < count; ++i) *out++ = d[i];
    }
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude >= 10) *out++ = static_cast<char>('0' + magnitude / 10);
    else *out++ = '0';
    *out++ = static_cast<char>('0' + magnitude % 10);
  } else if (exponent >= 0) {
    for (int i = 0; i <= exponent; ++i) *out++ = i < count ? d[i] : '0';
    if (count > exponent + 1) {
      *out++ = '.';
      for (int i = exponent + 1; i < count; ++i) *out++ = d[i];
    }
  } else {
    *out++ = '0';
    *out++ = '.';
    for (int i = 0; i < -exponent - 1; ++i) *out++ = '0';
    for (int i = 0; i < count; ++i) *out++ = d[i];
  }
  return static_cast<std::size_t>(out - text);
}

namespace {

// The magnitude of the value times 10^decimals rounded to a whole number, a
// tie to even, from its exact value m * 2^e; false for a value formatFixed
// does not write.
bool scaledFixed(double value, int decimals, Wide& scaled) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7FFu);
  const double magnitude = std::fabs(value);
  if (biased == 0x7FF || magnitude >= 9.2e18 || decimals < 0 || decimals > kFixedDecimals) {
    return false;  // not a figure of this form: nothing written
  }
  // Most figures: the product in double, y, is within half its unit in the
  // last place (at most y 2^-53) of the exact one, so where y is farther than
  // y 2^-52 from a half the two round to the same whole number.
  static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};  // exact
  static_assert(sizeof kPowers / sizeof kPowers[0] == kFixedDecimals + 1);
  const double y = magnitude * kPowers[decimals];
  if (y < 0x1p52) {
    const auto whole = static_cast<std::uint64_t>(y);  // y >= 0: its floor
    const double part = y - static_cast<double>(whole);  // exact
    if (std::fabs(part - 0.5) > y * 0x1p-52) {
      scaled = whole + (part > 0.5 ? 1u : 0u);
      return true;
    }
  }
  scaled = 0;
  if (biased != 0 || (bits & 0xFFFFFFFFFFFFFu) != 0) {
    const Wide m = (bits & 0xFFFFFFFFFFFFFu) | (biased != 0 ? std::uint64_t{1} << 52 : 0);
    const int e = (biased != 0 ? biased : 1) - 1075;
    const Wide product = m * powerOfTen(decimals);  // < 2^53 * 2^34
    if (e >= 0) {
      scaled = product << e;  // magnitude < 2^63: fits
    } else if (-e < 127) {
      const Wide unit = Wide{1} << -e;
      const Wide rest = product & (unit - 1);
      scaled = product >> -e;
      const Wide twice = rest * 2;
      if (twice > unit || (twice == unit && (scaled & 1u) != 0)) ++scaled;
    }  // else below half a unit of the last decimal: zero
  }
  return true;
}

// Writes n's digits, at least `count`, zeros before them as needed, ending
// just before `end`; gives where they start.
char* digitsBefore(std::uint64_t n, int count, char* end) {
  char* first = end;
  while (n >= 100) {  // two digits at a time: a table's rows write many figures
    first -= 2;
    std::memcpy(first, kDigitPairs + 2 * (n % 100), 2);
    n /= 100;
  }
  if (n >= 10) {
    first -= 2;
    std::memcpy(first, kDigitPairs + 2 * n, 2);
  } else {
    *--first = static_cast<char>('0' + static_cast<int>(n));
  }
  while (end - first < count) *--first = '0';
  return first;
}

}  // namespace

std::size_t formatFixedAligned(double value, int decimals, int width, int leastBlanks, char* text) {
  Wide scaled = 0;
  if (!scaledFixed(value, decimals, scaled)) return 0;
  const bool negative = std::signbit(value);  // "-0.0" for a small negative value, as printf
  char digits[48];
  char* end = digits + sizeof digits;
  char* first = end;
  while (scaled > ~std::uint64_t{0}) {  // the digits beyond 64 bits, rarely met
    *--first = static_cast<char>('0' + static_cast<int>(scaled % 10));
    scaled /= 10;
  }
  const auto low = static_cast<std::uint64_t>(scaled);
  if (first == end && decimals > 0) {
    // The usual figure: its whole part and its decimals written in place.
    const auto unit = static_cast<std::uint64_t>(powerOfTen(decimals));
    const std::uint64_t whole = low / unit;
    int wholeDigits = 1;
    for (std::uint64_t w = whole; w >= 10; w /= 10) ++wholeDigits;
    const int length = (negative ? 1 : 0) + wholeDigits + 1 + decimals;
    const int blanks = width - length > leastBlanks ? width - length : leastBlanks;
    if (blanks <= 16) {
      std::memcpy(text, "                ", 16);  // one store; the figure's digits follow over the rest
    } else {
      std::memset(text, ' ', static_cast<std::size_t>(blanks));
    }
    char* last = text + blanks + length;
    digitsBefore(low - whole * unit, decimals, last);
    last[-decimals - 1] = '.';
    char* start = digitsBefore(whole, 1, last - decimals - 1);
    if (negative) start[-1] = '-';
    return static_cast<std::size_t>(blanks + length);
  }
  first = digitsBefore(low, decimals + 1 - static_cast<int>(end - first), first);
  const auto size = static_cast<int>(end - first);
  const int length = (negative ? 1 : 0) + size + (decimals > 0 ? 1 : 0);
  const int blanks = width - length > leastBlanks ? width - length : leastBlanks;
  std::memset(text, ' ', static_cast<std::size_t>(blanks));
  char* out = text + blanks;
  if (negative) *out++ = '-';
  const char* point = end - decimals;
  const auto whole = static_cast<std::size_t>(point - first);
  std::memcpy(out, first, whole);
  out += whole;
  if (decimals > 0) {
    *out++ = '.';
    std::memcpy(out, point, static_cast<std::size_t>(decimals));
    out += decimals;
  }
  return static_cast<std::size_t>(out - text);
}

std::size_t formatFixed(double value, int decimals, char* text) {
  return formatFixedAligned(value, decimals, 0, 0, text);
}

std::size_t formatAzimuth(double degrees, int decimals, char* text) {
  const std::size_t length = formatFixed(degrees, decimals, text);
  const bool fullTurn = length >= 3 && std::memcmp(text, "360", 3) == 0 && (length == 3 || text[3] == '.');
  return fullTurn ? formatFixed(0.0, decimals, text) : length;
}

std::size_t formatSevenDigits(float value, char* text) {
  std::uint32_t digits = 0;
  int exponent = 0;
  if (value == 0.0f || !sevenDigits(std::fabs(value), digits, exponent) || exponent < -4 ||
      exponent > 12) {
    return formatFixed(static_cast<double>(value), 6, text);  // 0 beyond 9.2e18 or not finite
  }
  char d[7];
  digitCharacters(digits, d);
  char* out = text;
  if (value < 0.0f) *out++ = '-';
  if (exponent < 0) {
    *out++ = '0';
    *out++ = '.';
    for (int i = 0; i < -exponent - 1; ++i) *out++ = '0';
    for (char c : d) *out++ = c;
  } else {
    for (int i = 0; i < 7; ++i) {
      if (i == exponent + 1) *out++ = '.';
      *out++ = d[i];
    }
    for (int i = 7; i <= exponent; ++i) *out++ = '0';
  }
  return static_cast<std::size_t>(out - text);
}

}  // namespace cometpos

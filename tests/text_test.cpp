#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "text/csv.h"
#include "text/keyboard.h"
#include "text/number_format.h"
#include "text/number_parse.h"
#include "text/printable.h"
#include "core/facilities.h"
#include "tests/number_text_check.h"

namespace cometpos {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(Facilities, ZeroDivisorGivesTheDividendsSign) {
  EXPECT_EQ(quotient(2.0f, 0.0f), kInf);
  EXPECT_EQ(quotient(2.0f, -0.0f), kInf);  // the divisor's sign does not count
  EXPECT_EQ(quotient(-3.0f, 0.0f), -kInf);
  EXPECT_EQ(quotient(-3.0f, -0.0f), -kInf);
  EXPECT_EQ(quotient(0.0f, 0.0f), kInf);   // a zero dividend counts as positive
  EXPECT_EQ(quotient(-0.0f, -0.0f), kInf);
  EXPECT_EQ(quotient(1.0f, 4.0f), 0.25f);
  EXPECT_EQ(arcTangent(quotient(-1.0f, 0.0f)), -kPi * 0.5f);
}

TEST(Facilities, SignFloorAndRounding) {
  EXPECT_EQ(signOf(std::nanf("")), 0.0f);
  EXPECT_EQ(signOf(-0.0f), 0.0f);
  EXPECT_EQ(signOf(-1e-40f), -1.0f);
  EXPECT_EQ(floorOf(-40.5f), -41.0f);
  EXPECT_EQ(floorOf(-0.0f), 0.0f);
  // Rounded once from double, not from the float library: sin(1e22) is a
  // classic argument-reduction trap.
  EXPECT_EQ(sine(1e22f), static_cast<float>(std::sin(static_cast<double>(1e22f))));
  EXPECT_EQ(power(-2.0f, 3.0f), -8.0f);
  EXPECT_EQ(power(0.0f, 0.0f), 1.0f);
  EXPECT_EQ(power(4.0f, -1.5f), 0.125f);
}

struct ParseCase {
  const char* text;
  std::optional<float> value;
};

TEST(ParseNumber, AcceptsPlainDecimalsOnly) {
  const ParseCase cases[] = {
      {"1986", 1986.0f}, {"-4713", -4713.0f}, {"+2.5", 2.5f}, {".5", 0.5f}, {"5.", 5.0f},
      {"9.459", 9.459f}, {"1e3", 1000.0f}, {"2.5E-1", 0.25f}, {"-0", -0.0f},
      {"1e-40", 1e-40f},  // subnormal: kept
      {"1e-60", 0.0f},    // below every subnormal: zero
      {"3.4028235e38", 3.4028235e38f},
      {"", std::nullopt}, {"abc", std::nullopt}, {"12abc", std::nullopt}, {"1e99", std::nullopt},
      {"-1e39", std::nullopt}, {"nan", std::nullopt}, {"inf", std::nullopt},
      {"0x10", std::nullopt}, {".", std::nullopt}, {"-", std::nullopt}, {"1e", std::nullopt},
      {"1e+", std::nullopt}, {"1 2", std::nullopt}, {"1,5", std::nullopt}, {"--1", std::nullopt},
      {"e5", std::nullopt},
  };
  for (const ParseCase& c : cases) {
    const std::optional<float> value = parseNumber(c.text);
    ASSERT_EQ(value.has_value(), c.value.has_value()) << '"' << c.text << '"';
    if (value) {
      EXPECT_EQ(*value, *c.value) << c.text;
      EXPECT_EQ(std::signbit(*value), std::signbit(*c.value)) << c.text;
    }
  }
}

TEST(FormatNumber, SevenSignificantDigits) {
  const std::pair<float, const char*> cases[] = {
      {0.0f, "0"}, {-0.0f, "0"}, {5.0f, "5"}, {-12.0f, "-12"}, {59.9f, "59.9"},
      {0.587104f, "0.587104"}, {1.0307764f, "1.030776"}, {1986.0f, "1986"},
      {2446470.0f, "2446470"}, {12345678.0f, "1.234568e+07"}, {1e-5f, "1e-05"},
      {0.0001f, "0.0001"},
  };
  for (const auto& [value, text] : cases) {
    char written[kNumberTextSize];
    EXPECT_EQ(std::string(written, formatNumber(value, written)), text) << text;
  }
}

// printNumber writes exactly what "%.7g" writes: over 10^8 bit patterns
// spread evenly over every exponent (subnormals included), every tie halfway
// between two seven-digit decimals that a float holds (n + 0.5 from 10^6 to
// 2^23, and the integers ending in 5 from 10^7 to 2^24), and the powers of
// ten with their neighbours. tests/format_exhaustive checks all 2^32.
TEST(FormatNumber, SameTextAsPrintfOverTheFloats) {
  std::vector<std::string> faults;
  std::uint64_t checked = testing::checkNumberTexts(0, std::uint64_t{1} << 32, 41, faults);
  const auto one = [&](float value) {
    ++checked;
    std::string fault = testing::numberTextMismatch(value);
    if (!fault.empty() && faults.size() < 20) faults.push_back(std::move(fault));
  };
  for (std::uint32_t n = 1000000; n < (1u << 23); ++n) one(static_cast<float>(n) + 0.5f);
  for (std::uint32_t n = 10000005; n < (1u << 24); n += 10) one(static_cast<float>(n));
  for (int e = -45; e <= 38; ++e) {
    const float power = static_cast<float>(std::pow(10.0, e));
    float below = power, above = power;
    for (int k = 0; k < 8; ++k) {
      one(below);
      one(-above);
      below = std::nextafter(below, 0.0f);
      above = std::nextafter(above, kInf);
    }
  }
  EXPECT_GE(checked, 100000000u);
  for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

// The table's numbers: fixed decimals exactly as "%.*f" writes them (ties to
// even on the exact binary value, "-0.0" kept), also right-aligned after
// blanks, and seven significant digits
// in plain decimal as "%.*f" with the decimals that leaves.
TEST(FormatNumber, FixedDecimalsAsPrintf) {
  std::mt19937_64 random(17);
  char mine[kFixedTextSize + 1], theirs[80];
  for (int n = 0; n < 2000000; ++n) {
    const int decimals = static_cast<int>(random() % (kFixedDecimals + 1));
    double value;
    switch (n % 4) {
      case 0: value = std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(random() % 70)); break;
      case 1: value = static_cast<double>(static_cast<float>(std::ldexp(static_cast<double>(random() >> 40), -static_cast<int>(random() % 40)))); break;
      case 2: value = (static_cast<double>(random() % 2000000) + 0.5) / std::pow(10.0, decimals); break;  // ties
      default: value = std::ldexp(1.0, static_cast<int>(random() % 110) - 100); break;
    }
    if (random() % 3 == 0) value = -value;
    mine[formatFixed(value, decimals, mine)] = '\0';
    std::snprintf(theirs, sizeof theirs, "%.*f", decimals, value);
    ASSERT_STREQ(mine, theirs) << std::hexfloat << value << " " << decimals;
    // The same after blanks to a width, at least `least` of them, in one pass.
    const int width = static_cast<int>(random() % 24), least = static_cast<int>(random() % 3);
    const int length = static_cast<int>(std::strlen(theirs));
    const std::string aligned = std::string(static_cast<std::size_t>(std::max(width - length, least)), ' ') + theirs;
    char field[kFixedTextSize + 32];
    ASSERT_EQ(std::string(field, formatFixedAligned(value, decimals, width, least, field)), aligned)
        << std::hexfloat << value << " " << decimals << " " << width;
  }
  for (float value : {43.2665f, 0.99999996f, 9.9999996f, 0.0001234567f, 123456.78f, 1.0f,
                      -0.5f, 2.9541054f, 1234567.5f}) {
    mine[formatSevenDigits(value, mine)] = '\0';
    std::snprintf(theirs, sizeof theirs, "%.6e", static_cast<double>(value));
    const int exponent = std::atoi(std::strchr(theirs, 'e') + 1);
    std::snprintf(theirs, sizeof theirs, "%.*f", std::max(0, 6 - exponent), static_cast<double>(value));
    EXPECT_STREQ(mine, theirs);
  }
}

// What cannot be written in a column's form is not written at all: the
// length given is what was written, never more than the buffer.
TEST(FormatNumber, FiguresBeyondTheFormWriteNothing) {
  char text[kFixedTextSize];
  const double inf = std::numeric_limits<double>::infinity();
  for (double value : {9.2e18, -9.3e18, 9e37, 1e300, inf, -inf, std::nan("")}) {
    SCOPED_TRACE(value);
    std::memset(text, '#', sizeof text);
    EXPECT_EQ(formatFixed(value, 2, text), 0u);
    EXPECT_EQ(text[0], '#');
    EXPECT_EQ(formatSevenDigits(static_cast<float>(value), text), 0u);
  }
  EXPECT_EQ(formatFixed(1.0, kFixedDecimals + 1, text), 0u);
  EXPECT_EQ(formatFixed(1.0, -1, text), 0u);
  // The largest that is written, at the widest decimals, fits the buffer.
  const std::size_t widest = formatFixed(-9.1e18, kFixedDecimals, text);
  EXPECT_LE(widest, kFixedTextSize);
  EXPECT_EQ(std::string(text, widest), "-9100000000000000000.0000000000");
}

// An azimuth that rounds to a full turn at the decimals is written as north,
// 0; one just short of the rounding point, and every other, as "%.*f".
TEST(FormatNumber, AzimuthRoundingToAFullTurnIsZero) {
  const struct {
    double degrees;
    int decimals;
    const char* text;
  } cases[] = {
      {359.99999, 1, "0.0"},        {359.99999, 5, "359.99999"}, {359.999996, 5, "0.00000"},
      {359.9999949, 5, "359.99999"}, {359.96, 1, "0.0"},          {359.94, 1, "359.9"},
      {359.7, 0, "0"},              {359.4, 0, "359"},           {0.0, 1, "0.0"},
      {36.0, 1, "36.0"},            {3600.0 / 11.0, 5, "327.27273"}, {std::nextafter(360.0, 0.0), 10, "0.0000000000"},
  };
  char text[kFixedTextSize];
  for (const auto& c : cases) {
    EXPECT_EQ(std::string(text, formatAzimuth(c.degrees, c.decimals, text)), c.text) << c.degrees << " " << c.decimals;
  }
  EXPECT_EQ(formatAzimuth(std::nan(""), 1, text), 0u);
}

// Outside text made safe for a terminal: controls, C1 in UTF-8 and raw,
// bidirectional controls and broken UTF-8 become '?', one a character or
// stray byte; other UTF-8 is kept.
TEST(PrintableText, ReplacesWhatATerminalWouldActOn) {
  const struct {
    std::string text, shown;
  } cases[] = {
      {"12P/Pons-Brooks", "12P/Pons-Brooks"},
      {"\x1b]0;TITLE\a\x1b[2J", "?]0;TITLE??[2J"},
      {std::string("a\0b\tc\nd\re\x7f", 10), "a?b?c?d?e?"},
      {"\xC2\x9B" "2J \xC2\x9D \xC2\x80 \xC2\xA0", "?2J ? ? \xC2\xA0"},
      {"\x9B\x80\x9F", "???"},
      {"\xE2\x80\xAA\xE2\x80\xAE\xE2\x81\xA6\xE2\x81\xA9\xE2\x80\xA8\xE2\x80\x8E", "?????\xE2\x80\x8E"},
      {"\xC0\xAF \xE0\x80\xAF \xED\xA0\x80 \xF4\x90\x80\x80 \xFF \xC3", "?? ??? ??? ???? ? ?"},
      {"1I/\xCA\xBBOumuamua \xF0\x9F\x8C\xA0 \xCE\xA9", "1I/\xCA\xBBOumuamua \xF0\x9F\x8C\xA0 \xCE\xA9"},
  };
  for (const auto& c : cases) EXPECT_EQ(printableText(c.text), c.shown) << c.text;
  EXPECT_EQ(quotedText(std::string(300, 'x')), std::string(200, 'x') + "...");
  EXPECT_EQ(quotedText(std::string(199, 'x') + "\xCE\xA9", 200), std::string(199, 'x') + "...");
}

// A URL in a message never shows its user name or password.
TEST(PrintableText, UrlsWithoutTheirCredentials) {
  const struct {
    std::string url, shown;
  } cases[] = {
      {"http://user:secret@127.0.0.1:8765/500", "http://***@127.0.0.1:8765/500"},
      {"https://token@example.org", "https://***@example.org"},
      {"https://a@b:c@example.org/x?to=me@there#y@z", "https://***@example.org/x?to=me@there#y@z"},
      {"https://example.org/~me@home/CometEls.txt", "https://example.org/~me@home/CometEls.txt"},
      {"https://example.org?who=me@there", "https://example.org?who=me@there"},
      {"https://user:pw@host\x1b[2J/", "https://***@host?[2J/"},
      {"no scheme at all@x", "no scheme at all@x"},
  };
  for (const auto& c : cases) EXPECT_EQ(quotedUrl(c.url), c.shown) << c.url;
  EXPECT_EQ(quotedUrl("http://u:p@" + std::string(300, 'h'), 60), "http://***@" + std::string(49, 'h') + "...");
}

// A CSV cell of text: quoted when it must be, and never taken for a formula.
TEST(CsvTextCell, QuotedAndNeverAFormula) {
  const struct {
    std::string text, cell;
  } cases[] = {
      {"C/2023 A3 (Tsuchinshan-ATLAS)", "C/2023 A3 (Tsuchinshan-ATLAS)"},
      {"twin, \"brighter\"", "\"twin, \"\"brighter\"\"\""},
      {"=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
      {"=1+1", "'=1+1"},
      {"+1", "'+1"},
      {"-2", "'-2"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\tx", "'\tx"},
      {"\rx", "\"'\rx\""},
      {"a=b", "a=b"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(csvTextCell(c.text), c.cell) << c.text;
}

// The typed number is the float strtof gives, for random plain decimals of
// every length and exponent.
TEST(ParseNumber, SameFloatAsStrtof) {
  std::mt19937 random(11);
  for (int n = 0; n < 1000000; ++n) {
    std::string text = random() % 4 == 0 ? "-" : "";
    const int digits = 1 + static_cast<int>(random() % 20);
    const int point = static_cast<int>(random() % static_cast<unsigned>(digits + 1));
    for (int i = 0; i < digits; ++i) {
      if (i == point) text += '.';
      text += static_cast<char>('0' + random() % 10);
    }
    if (random() % 2) {
      text += 'e';
      text += std::to_string(static_cast<int>(random() % 90) - 45);
    }
    const std::optional<float> value = parseNumber(text);
    const float expected = std::strtof(text.c_str(), nullptr);
    if (std::isinf(expected)) {
      EXPECT_FALSE(value) << text;
    } else {
      ASSERT_TRUE(value) << text;
      ASSERT_EQ(std::memcmp(&*value, &expected, sizeof expected), 0) << text;
    }
  }
}

TEST(Channels, ColumnsCountCharactersNotBytes) {
  Channel printer;
  formFeed(printer);
  tabTo(printer, 15);  // the form feed takes no column: 14 blanks
  printString(printer, "\u03A9");
  EXPECT_EQ(printer.column, 16);
  tabTo(printer, 18);
  endLine(printer);
  tabTo(printer, 10);
  std::string expected = "\f";
  expected.append(14, ' ');
  expected += "\u03A9  \n";
  expected.append(9, ' ');
  EXPECT_EQ(printer.pending, expected);
}

// The prompt is written before every attempt; a bad line is refused out loud.
TEST(Channels, InputNumberAsksAgainUntilANumberComes) {
  Io io = memoryIo("\n  x \n 1.5\t\r\n");
  EXPECT_EQ(inputNumber(io, "Q "), 1.5f);
  EXPECT_EQ(io.console.pending, "Q PLEASE TYPE A NUMBER\nQ PLEASE TYPE A NUMBER\nQ ");
  EXPECT_EQ(inputNumber(io, "Q "), std::nullopt);  // end of input
}

// A typed line beyond 1 MiB is read to its end and refused like any text
// that is not a number; one of exactly 1 MiB is kept.
TEST(Channels, OverlongTypedLinesAreNotKept) {
  const std::string kept = std::string(kLongestTypedLine - 1, '0') + "7";
  Io io = memoryIo(std::string(kLongestTypedLine + 1, '1') + "\n" + kept + "\r\n" +
                   std::string(kLongestTypedLine + 5, 'Y'));
  EXPECT_EQ(inputNumber(io, "Q "), 7.0f);
  EXPECT_EQ(io.console.pending, "Q PLEASE TYPE A NUMBER\nQ ");
  EXPECT_EQ(inputText(io, "A "), kOverlongLine);  // the last line, without a line end
  EXPECT_EQ(inputText(io, "A "), std::nullopt);
}

}  // namespace
}  // namespace cometpos

// Numbers as text, written exactly from their binary value in integer
// arithmetic: "%.7g" as the dialogue prints, fixed decimals and seven
// significant digits as tables print.
#pragma once

#include <cstddef>

namespace cometpos {

// The longest text formatNumber gives.
inline constexpr std::size_t kNumberTextSize = 16;

// Writes the text printNumber writes for a value into `text` (at least
// kNumberTextSize bytes); gives its length.
std::size_t formatNumber(float value, char* text);

// The longest decimals formatFixed writes exactly, and its longest text.
inline constexpr int kFixedDecimals = 10;
inline constexpr std::size_t kFixedTextSize = 40;

// Writes what "%.*f" writes for the value with the decimals (a minus sign
// for any negative value, also when it rounds to zero) into `text` (at least
// kFixedTextSize bytes); gives its length. Writes nothing and gives 0 for a
// value it cannot write so: not finite, of magnitude 9.2e18 or more, or
// decimals outside 0..kFixedDecimals.
std::size_t formatFixed(double value, int decimals, char* text);

// The same figure after blanks, at least leastBlanks of them and as many
// more as bring the whole to `width` characters, written in one pass into
// `text` (at least kFixedTextSize + the blanks); gives the whole length, 0
// (nothing written) where formatFixed writes nothing.
std::size_t formatFixedAligned(double value, int decimals, int width, int leastBlanks, char* text);

// Writes an azimuth, degrees from 0 up to 360, as formatFixed writes it with
// the decimals, except that one rounding to 360 is written as 0 ("0.0" for
// 359.97 with one decimal, "0.00000" for 359.999996 with five): the text is
// always of [0, 360). Gives its length, 0 where formatFixed gives 0.
std::size_t formatAzimuth(double degrees, int decimals, char* text);

// Writes the value in plain decimal notation (no exponent) rounded to seven
// significant digits, zeros after the point kept, into `text` (at least
// kFixedTextSize bytes); gives its length, 0 (nothing written) for a value
// that is not finite or of magnitude 9.2e18 or more.
std::size_t formatSevenDigits(float value, char* text);

}  // namespace cometpos

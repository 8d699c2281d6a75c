// The text of printNumber against "%.7g" of the C library, over ranges of
// float bit patterns, in parallel: shared by the runtime test (a sample of
// over 10^8 floats) and the exhaustive check of all 2^32 patterns.
#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "text/keyboard.h"
#include "text/number_format.h"
#include "text/number_parse.h"

namespace cometpos::testing {

// Empty when printNumber writes what "%.7g" writes for the float, else both texts.
inline std::string numberTextMismatch(float value) {
  char mine[kNumberTextSize + 1], theirs[64];
  mine[formatNumber(value, mine)] = '\0';
  if (value == 0.0f) {
    std::strcpy(theirs, "0");  // a zero of either sign prints as 0
  } else {
    std::snprintf(theirs, sizeof theirs, "%.7g", static_cast<double>(value));
  }
  if (std::strcmp(mine, theirs) == 0) return "";
  char hex[32];
  std::snprintf(hex, sizeof hex, "%a", static_cast<double>(value));
  return std::string(hex) + ": " + mine + " instead of " + theirs;
}

// Checks the finite floats among the bit patterns first, first + stride, ...
// below `end`, on every core; gives the number checked, the first mismatches
// in `faults`.
inline std::uint64_t checkNumberTexts(std::uint64_t first, std::uint64_t end, std::uint64_t stride,
                                      std::vector<std::string>& faults) {
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::atomic<std::uint64_t> checked{0};
  std::vector<std::vector<std::string>> found(threads);
  std::vector<std::thread> pool;
  for (unsigned k = 0; k < threads; ++k) {
    pool.emplace_back([&, k] {
      std::uint64_t n = 0;
      for (std::uint64_t u = first + k * stride; u < end; u += threads * stride) {
        const std::uint32_t bits = static_cast<std::uint32_t>(u);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value)) continue;
        ++n;
        std::string fault = numberTextMismatch(value);
        if (!fault.empty() && found[k].size() < 5) found[k].push_back(std::move(fault));
      }
      checked += n;
    });
  }
  for (std::thread& t : pool) t.join();
  for (const auto& f : found) faults.insert(faults.end(), f.begin(), f.end());
  return checked;
}

}  // namespace cometpos::testing

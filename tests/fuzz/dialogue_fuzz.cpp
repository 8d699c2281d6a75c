// libFuzzer target: arbitrary bytes as the typed input of one whole run, in
// memory, classic and with the J2000.0 and hyperbolic options; any unsound
// transcript aborts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/transcript_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string typed(reinterpret_cast<const char*>(data), size);
  const std::string fault = cometpos::testing::dialogueFault(typed);
  if (!fault.empty()) {
    std::fprintf(stderr, "unsound transcript: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}

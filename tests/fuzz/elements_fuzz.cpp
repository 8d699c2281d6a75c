// libFuzzer target: arbitrary bytes as an element file, searched for a few
// comets; each one found runs a short dialogue. Any unsound transcript aborts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/element_file_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string fault = cometpos::testing::elementFileFault(text);
  if (!fault.empty()) {
    std::fprintf(stderr, "unsound: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}

// printNumber against "%.7g" for all 2^32 float bit patterns; prints the
// first mismatches and exits 1 if there is any.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/number_text_check.h"

int main() {
  std::vector<std::string> faults;
  const std::uint64_t checked =
      cometpos::testing::checkNumberTexts(0, std::uint64_t{1} << 32, 1, faults);
  for (const std::string& fault : faults) std::printf("%s\n", fault.c_str());
  std::printf("%llu finite floats checked, %zu mismatches shown\n",
              static_cast<unsigned long long>(checked), faults.size());
  return faults.empty() ? 0 : 1;
}

// Built with the counting facilities: the number of sine, cosine, arctangent,
// square root and power calls that one date of each benchmark case costs.
#include <gtest/gtest.h>

#include "bench/bench_cases.h"
#include "core/facilities.h"

namespace cometpos {
namespace {

TEST(MathCallCount, OneDateOfEachBenchmarkCase) {
  for (std::size_t k = 0; k < std::size(bench::kCases); ++k) {
    const bench::PreparedCase prepared = bench::prepare(bench::kCases[k]);
    mathCallCount = 0;
    ASSERT_TRUE(bench::position(prepared)) << bench::kCases[k].name;
    EXPECT_EQ(mathCallCount, static_cast<unsigned long>(bench::kMathCalls[k])) << bench::kCases[k].name;
  }
}

}  // namespace
}  // namespace cometpos

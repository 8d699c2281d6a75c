// The table command in memory, from its command line to its text: the
// precise table by default, the classic one with --classic, byte for byte
// as the committed transcripts.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "app/commands.h"
#include "catalog/mpc_query.h"
#include "tests/test_files.h"

namespace cometpos {
namespace {

TEST(TableCommand, CommandLineToTranscript) {
  const std::string file = COMETPOS_TEST_DATA "/CometEls_sample.txt";
  const CometRecord comet = findMpcComet(testing::readFile(file), "12P").comet;
  struct Case {
    std::vector<std::string> words;  // after the comet and its file
    const char* transcript;
  };
  const Case cases[] = {
      {{"--from", "2024-04-01", "--to", "2024-04-30", "--step", "5"}, "table_12P_precise.txt"},
      {{"--from=2024-04-21", "--to=2024-04-22", "--step=0.25", "--csv"}, "table_12P_precise.csv"},
      {{"--classic", "--from", "2024-04-01", "--to", "2024-04-30", "--step", "5"}, "table_12P.txt"},
      {{"--from", "2024-04-21", "--to", "2024-04-22", "--step", "0.25", "--csv", "--clas"}, "table_12P.csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.transcript);
    std::vector<std::string> words = {"cometpos", "--comet", "12P", "--elements", "tests/data/CometEls_sample.txt"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const Command command = parseArguments(static_cast<int>(words.size()), argv.data(), ClockReading{});
    const auto* table = std::get_if<TableCommand>(&command);
    ASSERT_TRUE(table);
    Channel out;
    ASSERT_TRUE(writeTable(out, *table, comet, table->comet.elementsFile));
    EXPECT_EQ(out.pending, testing::readFile(COMETPOS_TEST_DATA "/" + std::string(c.transcript)));
  }
}

}  // namespace
}  // namespace cometpos

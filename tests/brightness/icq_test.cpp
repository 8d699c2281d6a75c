// The ICQ reader on a good record, on the layouts real files have (CRLF, a
// byte-order mark, comments after column 80, blank lines, no last line
// end), and on hostile lines, each skipped and counted with its line.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "icq/icq_records.h"

namespace cometpos::icq {
namespace {

// A record of Hale-Bopp's sample, 80 columns.
const std::string kRecord = "   1995O1  1995 07 30.09 aS 10.3 AC 38.0L 5  65   2.1  2            ICQ 96 BOR  ";

TEST(IcqRecordsTest, ReadsTheColumnsThatMatter) {
  ASSERT_EQ(kRecord.size(), 80u);
  const File file = readRecords(kRecord);
  ASSERT_EQ(file.records.size(), 1u);
  const Record& record = file.records[0];
  EXPECT_EQ(record.line, 1u);
  EXPECT_EQ(record.comet.periodicNumber, 0);
  EXPECT_EQ(record.comet.provisional, "1995O1");
  EXPECT_EQ(record.comet.fragment, 0);
  // 1995 July 30.09: 0.09 of a day after 1616 days before 2000 January 1, 0h.
  EXPECT_DOUBLE_EQ(record.date.days, -1616.0 + 0.09);
  EXPECT_EQ(record.method, 'S');
  EXPECT_FALSE(record.notSeen);
  EXPECT_EQ(record.magnitude, 10.3);
  EXPECT_FALSE(record.poorConditions);
  EXPECT_EQ(record.observer, "BOR");
}

TEST(IcqRecordsTest, TheLayoutsOfRealFiles) {
  std::string poor = kRecord;
  poor.replace(26, 7, "B[ 9.5:");  // method B, not seen, poor conditions
  std::string periodic = kRecord;
  periodic.replace(0, 10, " 12P     b");
  const std::string text = "\xEF\xBB\xBF" + kRecord + "\r\n   \t \r\n\r\n" + poor +
                           " comments after column 80: caf\xC3\xA9 \x01\x7F\xFF" + "\n" + periodic;
  const File file = readRecords(text);
  EXPECT_EQ(file.malformed, 0u);
  EXPECT_EQ(file.blankLines, 2u);
  ASSERT_EQ(file.records.size(), 3u);
  EXPECT_EQ(file.records[0].line, 1u);
  EXPECT_EQ(file.records[1].line, 4u);
  EXPECT_EQ(file.records[1].method, 'B');
  EXPECT_TRUE(file.records[1].notSeen);
  EXPECT_TRUE(file.records[1].poorConditions);
  EXPECT_EQ(file.records[1].magnitude, 9.5);
  EXPECT_EQ(file.records[2].line, 5u);
  EXPECT_EQ(file.records[2].comet.periodicNumber, 12);
  EXPECT_EQ(file.records[2].comet.fragment, 'B');
  // A coma-only record, and a line whose trailing blanks were cut.
  std::string blank = kRecord;
  blank.replace(28, 4, "    ");
  const File trimmed = readRecords(blank + "\n" + kRecord.substr(0, 78));
  ASSERT_EQ(trimmed.records.size(), 2u);
  EXPECT_FALSE(trimmed.records[0].magnitude);
  EXPECT_EQ(trimmed.records[1].observer, "BOR");
}

// Each hostile line after a good one: skipped, counted, its line number and
// a reason kept; the good record is still read.
TEST(IcqRecordsTest, HostileLinesAreSkippedAndCounted) {
  const auto with = [](std::size_t at, std::string_view part) {
    std::string line = kRecord;
    line.replace(at, part.size(), part);
    return line;
  };
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"short line", "   1995O1  1995 07 30.09 aS 10.3"},
      {"magnitude not digits", with(28, "1O.3")},
      {"magnitude two points", with(28, "1..3")},
      {"magnitude out of range", with(28, "99.9")},
      {"month out of range", with(16, "13")},
      {"day out of range", with(16, "06 31.50")},
      {"February 29 of a common year", with(11, "1995 02 29.10")},
      {"year before 1000", with(11, "0999")},
      {"date not digits", with(11, "19x5")},
      {"NUL byte", with(40, std::string(1, '\0'))},
      {"control character", with(5, "\x1B")},
      {"byte outside ASCII", with(50, "\xC3\xA9")},
      {"periodic number not digits", with(0, "1x3")},
      {"designation not one", with(3, "ABCDEF")},
      {"no comet named", with(0, "          ")},
      {"fragment not a letter", with(9, "7")},
  };
  for (const auto& [name, line] : cases) {
    SCOPED_TRACE(name);
    const File file = readRecords(kRecord + "\n" + line + "\n" + kRecord);
    EXPECT_EQ(file.records.size(), 2u);
    EXPECT_EQ(file.malformed, 1u);
    ASSERT_EQ(file.problems.size(), 1u);
    EXPECT_EQ(file.problems[0].line, 2u);
    EXPECT_FALSE(file.problems[0].reason.empty());
  }
  // A 10,000-column line is a record (its first 80 columns); 10,000 bad
  // lines are all counted and the first kMaxListedProblems listed.
  EXPECT_EQ(readRecords(kRecord + std::string(10000 - 80, '#')).records.size(), 1u);
  std::string many;
  for (int i = 0; i < 10000; ++i) many += "bad\n";
  const File bad = readRecords(many);
  EXPECT_EQ(bad.malformed, 10000u);
  EXPECT_EQ(bad.problems.size(), kMaxListedProblems);
  EXPECT_EQ(bad.problems.back().line, kMaxListedProblems);
}

TEST(IcqRecordsTest, TheCometOfAnElementFilesName) {
  struct Case {
    const char* name;
    int number;
    const char* provisional;
    char fragment;
  };
  for (const Case& c : {Case{"C/1995 O1 (Hale-Bopp)", 0, "1995O1", 0}, Case{"12P/Pons-Brooks", 12, "", 0},
                        Case{"73P-B/Schwassmann-Wachmann", 73, "", 'B'}, Case{"C/2019 Y4-B (ATLAS)", 0, "2019Y4", 'B'},
                        Case{"C/2023 A3 (Tsuchinshan-ATLAS)", 0, "2023A3", 0}}) {
    SCOPED_TRACE(c.name);
    const std::optional<CometDesignation> comet = designationOfName(c.name);
    ASSERT_TRUE(comet);
    EXPECT_EQ(comet->periodicNumber, c.number);
    EXPECT_EQ(comet->provisional, c.provisional);
    EXPECT_EQ(comet->fragment, c.fragment);
  }
  EXPECT_FALSE(designationOfName("Halley"));
  EXPECT_FALSE(designationOfName(""));
  const CometDesignation haleBopp{0, "1995O1", 0}, pons{12, "", 0}, ponsFragment{12, "", 'A'};
  EXPECT_TRUE(namesComet(haleBopp, haleBopp));
  EXPECT_FALSE(namesComet(CometDesignation{0, "1995O2", 0}, haleBopp));
  EXPECT_TRUE(namesComet(CometDesignation{12, "1954O1", 0}, pons));
  EXPECT_FALSE(namesComet(ponsFragment, pons));
  EXPECT_FALSE(namesComet(pons, ponsFragment));
  EXPECT_FALSE(namesComet(CometDesignation{13, "", 0}, pons));
}

}  // namespace
}  // namespace cometpos::icq

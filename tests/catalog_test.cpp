// The one-line comet format: fields by column, blank optional fields, lines
// cut short or holding no number where one belongs, and the matching of names.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "catalog/mpc_query.h"
#include "tests/test_files.h"

namespace cometpos {
namespace {

const std::string kSample = testing::readFile(COMETPOS_TEST_DATA "/CometEls_sample.txt");

// A line of the sample file by its name.
std::string sampleLine(const std::string& name) {
  const std::size_t at = kSample.find(name);
  const std::size_t begin = kSample.rfind('\n', at) + 1;
  return kSample.substr(begin, kSample.find('\n', at) - begin);
}

TEST(MpcLine, EveryFieldOfALine) {
  const std::optional<CometRecord> c = parseMpcLine(sampleLine("12P/Pons-Brooks"));
  ASSERT_TRUE(c);
  // The orbit's fields as the line writes them, for each engine to read.
  EXPECT_EQ(c->orbit.perihelionYear, "2024");
  EXPECT_EQ(c->orbit.perihelionMonth, "04");
  EXPECT_EQ(c->orbit.perihelionDay, "21.1247");
  EXPECT_EQ(c->orbit.perihelionDistance, "0.780788");
  EXPECT_EQ(c->orbit.eccentricity, "0.954566");
  EXPECT_EQ(c->orbit.argOfPerihelion, "198.9883");
  EXPECT_EQ(c->orbit.ascendingNode, "255.8559");
  EXPECT_EQ(c->orbit.inclination, "74.1918");
  EXPECT_EQ(c->epoch, "20240907");
  EXPECT_EQ(c->absoluteMagnitude, 5.0f);
  EXPECT_EQ(c->slope, 6.0f);
  EXPECT_EQ(c->name, "12P/Pons-Brooks");
  EXPECT_EQ(c->reference, "MPEC 2024-R10");
  EXPECT_EQ(mpcNames(sampleLine("12P/Pons-Brooks")).number, "12P");
  EXPECT_EQ(mpcNames(sampleLine("C/2020 F3")).number, "");
  // Negative magnitude, and a reference with a comma.
  EXPECT_EQ(parseMpcLine(sampleLine("Hale-Bopp"))->absoluteMagnitude, -2.0f);
  EXPECT_EQ(parseMpcLine(sampleLine("1P/Halley"))->reference, "98, 1083");
}

// Lines that are not what the columns say, each changed from a good one.
TEST(MpcLine, ShortBlankAndBadFields) {
  const std::string good = sampleLine("12P/Pons-Brooks");
  const auto blanked = [&](std::size_t first, std::size_t last) {
    std::string line = good;
    line.replace(first - 1, last - first + 1, last - first + 1, ' ');
    return line;
  };
  const auto with = [&](std::size_t first, const std::string& text) {
    std::string line = good;
    line.replace(first - 1, text.size(), text);
    return line;
  };
  struct Case {
    const char* what;
    std::string line;
    bool parses;
    const char* fault;  // the start of what is wrong, when it does not parse
  };
  const Case cases[] = {
      {"CR LF is dropped by the reader; a blank end is no fault", good + "   ", true, ""},
      {"blank epoch", blanked(82, 89), true, ""},
      {"blank magnitude and slope", blanked(92, 100), true, ""},
      {"no reference", good.substr(0, 158), true, ""},
      {"cut inside the name", good.substr(0, 110), true, ""},
      {"cut before the name", good.substr(0, 101), false, "the name is blank"},
      {"cut inside e: the fields after it are missing", good.substr(0, 45), false, "argument"},
      {"empty", "", false, "perihelion year"},
      {"q not a number", with(31, "  0.78x88"), false, "perihelion distance"},
      {"blank inclination", blanked(72, 79), false, "inclination"},
      {"hexadecimal day", with(23, "0x15   "), false, "perihelion day"},
      {"bad magnitude", with(92, "4..0"), false, "absolute magnitude"},
      {"NUL in the node", with(62, std::string("255\0" "8559", 8)), false, "longitude"},
      // Values no comet has, each just beyond its bound, and the bounds themselves.
      {"month 13", with(20, "13"), false, "perihelion month is out of range"},
      {"month 0", with(20, " 0"), false, "perihelion month is out of range"},
      {"day 32", with(23, "32.0000"), true, ""},
      {"day beyond 32", with(23, "32.0001"), false, "perihelion day is out of range"},
      {"negative day", with(23, "-0.0001"), false, "perihelion day is out of range"},
      {"year 1e30", with(15, "1e30"), false, "perihelion year is out of range"},
      {"year -9999", with(15, "-9999"), true, ""},
      {"q zero", with(31, " 0.000000"), false, "perihelion distance is out of range"},
      {"q 1e-45, a denormal", with(31, "    1e-45"), false, "perihelion distance is out of range"},
      {"q below 1e-4 AU", with(31, "0.0000999"), false, "perihelion distance is out of range"},
      {"q 1e-4 AU", with(31, " 0.000100"), true, ""},
      {"q of the closest sungrazers", with(31, " 0.004000"), true, ""},
      {"q beyond 1000 AU", with(31, "1000.0001"), false, "perihelion distance is out of range"},
      {"q 1e19", with(31, "     1e19"), false, "perihelion distance is out of range"},
      {"e negative", with(42, "-0.50000"), false, "eccentricity is out of range"},
      {"e 1000", with(42, "1000.000"), true, ""},
      {"e beyond 1000", with(42, "  1001.0"), false, "eccentricity is out of range"},
      {"argument 1e30", with(52, "    1e30"), false, "argument of perihelion is out of range"},
      {"node -1e30", with(62, "   -1e30"), false, "longitude of the ascending node is out of range"},
      {"inclination 720", with(72, "720.0000"), true, ""},
      {"inclination beyond 720", with(72, "720.0001"), false, "inclination is out of range"},
      {"H 9e37", with(92, "9e37"), false, "absolute magnitude is out of range"},
      {"H -50", with(92, " -50"), true, ""},
      {"n 9e37", with(97, "9e37"), false, "slope parameter is out of range"},
      {"n 51", with(97, "  51"), false, "slope parameter is out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string fault;
    const std::optional<CometRecord> comet = parseMpcLine(c.line, &fault);
    EXPECT_EQ(comet.has_value(), c.parses) << fault;
    if (!c.parses) {
      EXPECT_EQ(fault.rfind(c.fault, 0), 0u) << fault;
    }
  }
  // The file's texts reach a terminal: nothing in them may act on it.
  const std::optional<CometRecord> hostile =
      parseMpcLine(with(103, "C/2099 \xC2\x9B" "2J\x9D\xE2\x80\xAEX\xE2\x81\xA6\xFF\xC0\xAF" "\xCA\xBB"));
  ASSERT_TRUE(hostile);
  // One '?' for each forbidden character or stray byte; the okina stays.
  EXPECT_EQ(hostile->name, "C/2099 ?2J??X????\xCA\xBB");
  const std::optional<CometRecord> noMagnitude = parseMpcLine(blanked(92, 100));
  EXPECT_FALSE(noMagnitude->absoluteMagnitude);
  EXPECT_FALSE(noMagnitude->slope);
  EXPECT_EQ(parseMpcLine(blanked(82, 89))->epoch, "");
}

// Each way of naming a comet, in the sample file.
TEST(MpcSearch, MatchingRules) {
  using Result = MpcSearch::Result;
  struct Case {
    const char* query;
    Result result;
    const char* name;  // the one found, the first listed, or nothing
    std::size_t listed;
  };
  const Case cases[] = {
      {"C/2023 A3 (Tsuchinshan-ATLAS)", Result::Found, "C/2023 A3 (Tsuchinshan-ATLAS)", 1},
      {"c/2023   a3  (tsuchinshan-atlas) ", Result::Found, "C/2023 A3 (Tsuchinshan-ATLAS)", 1},
      {"C/2023 A3", Result::Found, "C/2023 A3 (Tsuchinshan-ATLAS)", 1},
      {"1P/Halley", Result::Found, "1P/Halley", 1},
      {"1P", Result::Found, "1P/Halley", 1},
      {"12p", Result::Found, "12P/Pons-Brooks", 1},
      {"2I", Result::Found, "2I/Borisov", 1},
      {"C/2019 Y4-B", Result::Found, "C/2019 Y4-B (ATLAS)", 1},
      {"73P", Result::Found, "73P/Schwassmann-Wachmann", 1},
      {"73P-B", Result::Found, "73P-B/Schwassmann-Wachmann", 1},
      {"73p-b/schwassmann-wachmann", Result::Found, "73P-B/Schwassmann-Wachmann", 1},
      {"73P-C", Result::NotFound, nullptr, 0},
      {"Schwassmann-Wachmann", Result::NotFound, "73P/Schwassmann-Wachmann", 2},
      // Contained in one comet's name alone.
      {"Halley", Result::Found, "1P/Halley", 1},
      {"Pons-Brooks", Result::Found, "12P/Pons-Brooks", 1},
      {"hale-bopp", Result::Found, "C/1995 O1 (Hale-Bopp)", 1},
      {"Tsuchinshan-ATLAS", Result::Found, "C/2023 A3 (Tsuchinshan-ATLAS)", 1},
      {"encke", Result::Found, "2P/Encke", 1},  // on two lines, one comet
      // Designations without their blank, and packed as the first columns hold them.
      {"C/2023A3", Result::Found, "C/2023 A3 (Tsuchinshan-ATLAS)", 1},
      {"c/2019y4-b", Result::Found, "C/2019 Y4-B (ATLAS)", 1},
      {"C/1995O1(Hale-Bopp)", Result::Found, "C/1995 O1 (Hale-Bopp)", 1},
      {"0012P", Result::Found, "12P/Pons-Brooks", 1},
      {"CK23A030", Result::Found, "C/2023 A3 (Tsuchinshan-ATLAS)", 1},
      {"ck19y04b", Result::Found, "C/2019 Y4-B (ATLAS)", 1},
      {"0073P", Result::Found, "73P/Schwassmann-Wachmann", 1},
      {"0073Pb", Result::Found, "73P-B/Schwassmann-Wachmann", 1},
      {"0001I", Result::Found, "1I/`Oumuamua", 1},
      {"CK19Y04", Result::NotFound, nullptr, 0},
      {"012P", Result::NotFound, nullptr, 0},
      {"C/2019Y4", Result::NotFound, nullptr, 0},
      {"atlas", Result::NotFound, "C/2019 Y4-A (ATLAS)", 3},
      {"C/2019 Y4", Result::NotFound, "C/2019 Y4-A (ATLAS)", 2},
      {"1", Result::NotFound, "C/2019 Y4-A (ATLAS)", 6},
      {"3I", Result::NotFound, nullptr, 0},
      {"", Result::NotFound, nullptr, 0},
      {"P", Result::NotFound, "1P/Halley", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    const MpcSearch found = findMpcComet(kSample, c.query);
    EXPECT_EQ(found.result, c.result);
    if (c.result == Result::Found) {
      EXPECT_EQ(found.comet.name, c.name);
    } else {
      EXPECT_EQ(found.names.size(), c.listed);
      if (c.name) {
        EXPECT_EQ(found.names.front(), c.name);
      }
    }
  }
}

// A search reads only the lines whose text the query may name, yet each
// way of naming finds its comet whatever the columns hold: a number that
// only the first columns give, a name whose control characters are shown
// as '?' (and asked for so), a name beside the query's letters that is not
// the one asked for.
TEST(MpcSearch, LinesScreenedByTheirTextStillFound) {
  const std::string pons = sampleLine("12P/Pons-Brooks");
  const auto named = [&](const std::string& name) {
    std::string line = pons.substr(0, 102) + name;
    line.resize(158, ' ');
    return line + pons.substr(158);
  };
  const std::string file = named("Pons-Brooks") + "\n" + named("C/2099 \x1b[1m (Evil)") + "\n" +
                           named("C/2099\tB2 (Tab)") + "\n" + sampleLine("1P/Halley") + "\n";
  struct Case {
    const char* query;
    MpcSearch::Result result;
    int line;  // of the comet found
  };
  const Case cases[] = {
      {"12P", MpcSearch::Result::Found, 1},            // the number, of columns 1-5 alone
      {"0012p", MpcSearch::Result::Ambiguous, 0},      // the first columns of three lines
      {"c/2099 ?[1m", MpcSearch::Result::Found, 2},    // the designation as shown
      {"?[1M (EVIL)", MpcSearch::Result::Found, 2},    // contained, case aside
      {"C/2099?B2", MpcSearch::Result::Found, 3},      // the tab shown as '?'
      {"C/2099 B2", MpcSearch::Result::NotFound, 0},   // a tab is not a blank of the name
      {"\x1b", MpcSearch::Result::NotFound, 0},        // nor is a control character shown
      {"halley", MpcSearch::Result::Found, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    const MpcSearch found = findMpcComet(file, c.query);
    EXPECT_EQ(found.result, c.result);
    EXPECT_EQ(found.lineNumber, c.line);
  }
}

// Two lines for one name, more than ten names containing the query, a
// malformed line asked for (with its line number) and malformed lines that
// are not, CR LF line ends.
TEST(MpcSearch, AmbiguousMalformedAndSkipped) {
  const std::string halley = sampleLine("1P/Halley");
  std::string bad = sampleLine("12P/Pons-Brooks");
  bad.replace(30, 9, " 0.7807q8");

  // Two names containing the query, each on two lines: each listed once.
  const std::string fragments = sampleLine("C/2019 Y4-A") + "\n" + sampleLine("C/2019 Y4-B") + "\n";
  const MpcSearch twice = findMpcComet(fragments + fragments, "C/2019 Y4");
  EXPECT_EQ(twice.result, MpcSearch::Result::NotFound);
  EXPECT_EQ(twice.names, (std::vector<std::string>{"C/2019 Y4-A (ATLAS)", "C/2019 Y4-B (ATLAS)"}));

  const std::string withBad = "garbage\n\n" + bad + "\r\n" + halley + "\r\n";
  const MpcSearch malformed = findMpcComet(withBad, "12P");
  EXPECT_EQ(malformed.result, MpcSearch::Result::Malformed);
  EXPECT_EQ(malformed.lineNumber, 3);
  EXPECT_EQ(malformed.fault, "perihelion distance is not a number");
  const MpcSearch skipped = findMpcComet(withBad, "1P");
  ASSERT_EQ(skipped.result, MpcSearch::Result::Found);
  EXPECT_EQ(skipped.comet.reference, "98, 1083");  // no CR left at the line's end

  // CR alone ends a line as LF and CR LF do.
  const std::string oldMac = "garbage\r" + sampleLine("12P/Pons-Brooks") + "\r" + halley + "\r\n" + bad;
  const MpcSearch pons = findMpcComet(oldMac, "12P");
  ASSERT_EQ(pons.result, MpcSearch::Result::Found);  // the good line, not the bad one of the same name
  EXPECT_EQ(pons.lineNumber, 2);
  EXPECT_EQ(pons.repeatedOn, (std::vector<int>{2, 4}));
  const MpcSearch halleyFound = findMpcComet(oldMac, "1P");
  ASSERT_EQ(halleyFound.result, MpcSearch::Result::Found);
  EXPECT_EQ(halleyFound.comet.reference, "98, 1083");
  const MpcSearch badLast = findMpcComet("\r\r\n" + bad + "\r", "12P");
  EXPECT_EQ(badLast.result, MpcSearch::Result::Malformed);
  EXPECT_EQ(badLast.lineNumber, 3);

}

// The same comet on several lines: the well-formed line of the latest
// epoch, whatever its place, and a note naming the lines; a comet whose
// every line is malformed is malformed.
TEST(MpcSearch, RepeatedComet) {
  const MpcSearch encke = findMpcComet(kSample, "2P");
  ASSERT_EQ(encke.result, MpcSearch::Result::Found);
  EXPECT_EQ(encke.comet.epoch, "20231021");
  EXPECT_EQ(encke.lineNumber, 12);
  EXPECT_EQ(encke.repeatedOn, (std::vector<int>{12, 13}));
  EXPECT_EQ(searchNote(encke, "CometEls.txt"),
            "cometpos: CometEls.txt has 2P/Encke on lines 12 and 13; line 12 is used, epoch 20231021"
            " (the latest)\n");
  EXPECT_EQ(searchNote(findMpcComet(kSample, "12P"), "CometEls.txt"), "");

  const std::string older = sampleLine("MPEC 2023-D35"), newer = sampleLine("MPEC 2023-U20");
  std::string blankEpoch = newer;
  blankEpoch.replace(81, 8, 8, ' ');
  const MpcSearch later = findMpcComet(older + "\n" + blankEpoch + "\n" + older + "\n", "2p");
  ASSERT_EQ(later.result, MpcSearch::Result::Found);
  EXPECT_EQ(later.lineNumber, 3);  // equal epochs: the later line; a blank epoch is the earliest
  EXPECT_EQ(later.repeatedOn, (std::vector<int>{1, 2, 3}));

  std::string bad = older;
  bad.replace(30, 9, " 0.3394q1");
  const MpcSearch malformed = findMpcComet(bad + "\n" + bad + "\n", "Encke");
  EXPECT_EQ(malformed.result, MpcSearch::Result::Malformed);
  EXPECT_EQ(malformed.lineNumber, 1);
}

// Lists cut at their length say how many names they leave out.
TEST(MpcSearch, CutListsCountTheRest) {
  const std::string line = sampleLine("C/2020 F3");
  const std::size_t name = 102;
  std::string file;
  for (int n = 1; n <= 69; ++n) {
    std::string numbered = line;
    const std::string text = "C/2020 F3-" + std::to_string(n) + " (NEOWISE)";
    numbered.replace(name, text.size(), text);
    file += numbered + "\n";
  }
  const MpcSearch containing = findMpcComet(file, "NEOWISE");
  ASSERT_EQ(containing.result, MpcSearch::Result::NotFound);
  EXPECT_EQ(containing.names.size(), 69u);
  const std::string message = searchMessage(containing, "NEOWISE", "f.txt");
  EXPECT_EQ(message.rfind("cometpos: 'NEOWISE' names 69 comets in f.txt (it is part of their names); ask for one of:\n"
                          "  C/2020 F3-1 (NEOWISE)\n", 0), 0u);
  EXPECT_NE(message.find("  C/2020 F3-10 (NEOWISE)\n  \u2026 and 59 more\n"), std::string::npos);
  EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 12);

  MpcSearch ambiguous;
  ambiguous.result = MpcSearch::Result::Ambiguous;
  ambiguous.names.assign(25, "C/2020 F3");
  const std::string many = searchMessage(ambiguous, "x", "f.txt");
  EXPECT_EQ(std::count(many.begin(), many.end(), '\n'), 22);
  EXPECT_NE(many.find("\n  \u2026 and 5 more\n"), std::string::npos);
}

// A download is taken as the element file only when it holds a comet and at
// least 95 % of its non-blank lines are valid.
TEST(MpcFileCheck, AcceptsTheFileAndRefusesWhatIsNot) {
  const std::string good = sampleLine("12P/Pons-Brooks") + "\n";
  const std::string bad = "not a comet\n";
  std::string nineteenGood, eighteenGood;
  for (int n = 0; n < 19; ++n) nineteenGood += good;
  for (int n = 0; n < 18; ++n) eighteenGood += good;
  struct Case {
    const char* name;
    std::string text;
    std::size_t comets;
    const char* problem;  // the beginning of the reason; nullptr when accepted
  };
  const Case cases[] = {
      {"the sample", kSample, 13, nullptr},
      {"the sample after a byte-order mark", "\xEF\xBB\xBF" + kSample, 13, nullptr},
      {"19 of 20 valid", bad + nineteenGood, 19, nullptr},
      {"18 of 19 valid", bad + eighteenGood, 18, "not an element file: 1 of 19 lines"},
      {"an error page", "<!DOCTYPE html>\n<html><body>Service unavailable</body></html>\n", 0,
       "not an element file: 2 of 2 lines are not a comet's elements (line 1: "},
      {"blank", "\n  \n", 0, "not an element file: it is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ElementFileCheck check = checkElementFile(c.text);
    EXPECT_EQ(check.comets, c.comets);
    if (c.problem == nullptr) {
      EXPECT_EQ(check.problem, std::nullopt) << *check.problem;
    } else {
      ASSERT_TRUE(check.problem);
      EXPECT_EQ(check.problem->rfind(c.problem, 0), 0u) << *check.problem;
    }
  }
}

// The night's list takes a file when at least half of its non-blank lines
// are comets and leaves the others out with a note; a search for one comet
// takes any file with a comet in it.
TEST(MpcFileCheck, SharesOfCometsForTheListAndTheSearch) {
  std::string oneBad = kSample;
  oneBad.replace(oneBad.find("0.780788"), 8, "0.78o788");
  const std::string good = sampleLine("12P/Pons-Brooks") + "\n", bad = "not a comet\n";
  std::string sixOfTwelve, sixOfThirteen;
  for (int n = 0; n < 6; ++n) sixOfTwelve += bad + good;
  sixOfThirteen = sixOfTwelve + bad;
  struct Case {
    const char* name;
    std::string text;
    int percent;
    const char* problem;  // the beginning of the reason; nullptr when accepted
    const char* note;     // skippedLinesNote of f.txt
  };
  const Case cases[] = {
      {"one bad line of 13", oneBad, kLeastValidListPercent, nullptr,
       "cometpos: f.txt: 1 of 13 lines are not a comet's elements and are left out (line 6: perihelion distance is "
       "not a number)\n"},
      {"a byte-order mark", "\xEF\xBB\xBF" + kSample, kLeastValidListPercent, nullptr, ""},
      {"half of the lines bad", sixOfTwelve, kLeastValidListPercent, nullptr,
       "cometpos: f.txt: 6 of 12 lines are not a comet's elements and are left out (line 1: perihelion year is not "
       "a number)\n"},
      {"more than half bad", sixOfThirteen, kLeastValidListPercent,
       "not an element file: 7 of 13 lines are not a comet's elements (line 1: perihelion year is not a number)",
       ""},
      {"one comet among bad lines, searched", bad + bad + bad + good, 0, nullptr, ""},
      {"no comet, searched", bad + bad, 0, "not an element file: 2 of 2 lines", ""},
      {"a byte-order mark alone", "\xEF\xBB\xBF\n", 0, "not an element file: it is empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ElementFileCheck check = checkElementLines(readMpcFile(c.text), c.percent);
    if (c.problem == nullptr) {
      EXPECT_EQ(check.problem, std::nullopt) << *check.problem;
    } else {
      ASSERT_TRUE(check.problem);
      EXPECT_EQ(check.problem->rfind(c.problem, 0), 0u) << *check.problem;
    }
    if (c.percent != 0) {
      EXPECT_EQ(skippedLinesNote(check, "f.txt"), c.note);
    }
  }
  // The first line after a byte-order mark is a comet's, found by its name.
  const MpcSearch first = findMpcComet("\xEF\xBB\xBF" + kSample, "C/2019 Y4-A");
  EXPECT_EQ(first.result, MpcSearch::Result::Found);
  EXPECT_EQ(first.lineNumber, 1);
}

}  // namespace
}  // namespace cometpos

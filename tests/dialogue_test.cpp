#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "catalog/mpc_query.h"
#include "tests/dialogue.h"
#include "tests/transcript_checks.h"

namespace cometpos {
namespace {

using testing::kHalleyScript;
using testing::readFile;
using testing::runScript;
using testing::Transcript;

const std::string kData = COMETPOS_TEST_DATA;

// Every text, blank, order and rounding of a whole run, on both channels.
TEST(Dialogue, WholeRunMatchesTheTranscript) {
  const Transcript run = runScript(kHalleyScript);
  EXPECT_EQ(run.outcome, RunOutcome::Completed);
  EXPECT_EQ(run.console, readFile(kData + "/halley_console.txt"));
  EXPECT_EQ(run.printer, readFile(kData + "/halley_printer.txt"));
}

// The script with a line of text typed before its n-th line (from 0).
std::string withLineBefore(const std::string& script, int n, const std::string& text) {
  std::size_t at = 0;
  for (int i = 0; i < n; ++i) at = script.find('\n', at) + 1;
  return script.substr(0, at) + text + "\n" + script.substr(at);
}

// Bad lines are refused with "PLEASE TYPE A NUMBER" and the same prompt; the
// next good line is taken and the results do not change. Blanks, tabs and
// CR LF line ends are no fault at all.
TEST(Dialogue, BadInputIsAskedAgain) {
  const Transcript good = runScript(kHalleyScript);
  struct Case {
    int line;             // typed line the bad text goes before
    const char* bad;
    const char* prompt;   // the prompt asked again
  };
  const Case cases[] = {
      {0, "", "YEAR          "},
      {0, "letters", "YEAR          "},
      {3, "12abc", "Perihelion Distance (q) ->       "},
      {4, "1e99", "Eccentricity (e)        ->       "},
      {6, "nan", "Longitude of Asc Node (\u03A9)     "},
      {10, "inf", "DAY           "},
      {9, "0x1A", "MONTH         "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bad);
    const std::string script = withLineBefore(kHalleyScript, c.line, c.bad);
    const Transcript run = runScript(script);
    EXPECT_EQ(run.outcome, RunOutcome::Completed);
    EXPECT_EQ(run.printer, good.printer);
    const std::string complaint = std::string(c.prompt) + "PLEASE TYPE A NUMBER\n" + c.prompt;
    std::string expected = good.console;
    const std::size_t at = expected.find(c.prompt, c.line >= 8 ? expected.find("Requested") : 0);
    ASSERT_NE(at, std::string::npos);
    expected.replace(at, std::string(c.prompt).size(), complaint);
    EXPECT_EQ(run.console, expected);
  }

  std::string untidy;
  for (std::size_t begin = 0; begin < kHalleyScript.size();) {
    const std::size_t end = kHalleyScript.find('\n', begin);
    untidy += " \t" + kHalleyScript.substr(begin, end - begin) + "  \r\n";
    begin = end + 1;
  }
  const Transcript tidy = runScript(untidy);
  EXPECT_EQ(tidy.console, good.console);
  EXPECT_EQ(tidy.printer, good.printer);

  // A last line without its line end still counts.
  const Transcript unterminated = runScript(kHalleyScript.substr(0, kHalleyScript.size() - 1));
  EXPECT_EQ(unterminated.console, good.console);
  EXPECT_EQ(unterminated.outcome, RunOutcome::Completed);
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// However the input ends, the run ends, and the printer gets one closing form feed.
TEST(Dialogue, EndOfInput) {
  const std::string elements = "1986\n2\n9.459\n0.587104\n0.967277\n111.8466\n58.1440\n162.2421\n";
  struct Case {
    const char* name;
    std::string typed;
    RunOutcome outcome;
    int reports;
  };
  const Case cases[] = {
      {"nothing typed", "", RunOutcome::InputEnded, 0},
      {"at an element prompt", "1986\n2\n9.459\n0.5", RunOutcome::InputEnded, 0},
      {"at a date prompt", elements + "1986\n3\n1\nY\n1986\n", RunOutcome::InputEnded, 1},
      {"at ANOTHER", elements + "1986\n3\n1\n", RunOutcome::Completed, 1},
      {"answered YES", elements + "1986\n3\n1\nYES\n1986\n3\n2\nY\n", RunOutcome::Completed, 1},
      {"answered n", elements + "1986\n3\n1\nn\n1986\n", RunOutcome::Completed, 1},
      {"answered with nothing", elements + "1986\n3\n1\n\nY\n", RunOutcome::Completed, 1},
      {"answered Y then y", elements + "1986\n3\n1\nY\n1986\n3\n2\n y \n1986\n3\n3\n",
       RunOutcome::Completed, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Transcript run = runScript(c.typed);
    EXPECT_EQ(run.outcome, c.outcome);
    EXPECT_EQ(count(run.console, "RIGHT ASCENSION"), static_cast<std::size_t>(c.reports));
    EXPECT_EQ(count(run.printer, "Date:       "), static_cast<std::size_t>(c.reports));
    ASSERT_FALSE(run.printer.empty());
    EXPECT_EQ(run.printer.back(), '\f');
    const bool listed = run.printer.find("Comet Elements:") != std::string::npos;
    EXPECT_EQ(count(run.printer, "\f"), listed ? 2u : 1u);
  }
}

// Input that ends at a number prompt: the console gets a line end after the
// prompt, so that what comes next (the message on standard error, the
// shell's prompt) starts on a line of its own.
TEST(Dialogue, InputEndingAtANumberPromptEndsTheLine) {
  const Transcript run = runScript(
      "1986\n2\n9.459\n0.587104\n0.967277\n111.8466\n58.1440\n162.2421\n1985\n11\n15\nY\n1986\n3\n");
  EXPECT_EQ(run.outcome, RunOutcome::InputEnded);
  EXPECT_EQ(run.console, readFile(kData + "/ended_console.txt"));
  EXPECT_EQ(run.printer.back(), '\f');
  // At ANOTHER (Y/N) the end of the input is an answer: no line end is added.
  const Transcript answered = runScript(kHalleyScript.substr(0, kHalleyScript.size() - 2));
  EXPECT_EQ(answered.console, readFile(kData + "/halley_console.txt"));
}

// Dates without a position get "OUT OF RANGE" and no report; the dialogue goes on.
TEST(Dialogue, DatesWithoutAPosition) {
  struct Case {
    const char* name;
    const char* elements;  // q, e, w, node, i
  };
  const Case cases[] = {
      {"hyperbola far from perihelion", "1\n1.2\n10\n20\n30\n"},
      {"q of zero", "0\n0.5\n10\n20\n30\n"},
      {"negative q", "-1\n0.5\n10\n20\n30\n"},
      {"e below -1", "1\n-2\n10\n20\n30\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Transcript run =
        runScript(std::string("2000\n1\n1\n") + c.elements + "2002\n1\n1\nY\n2000\n1\n2\nN\n");
    EXPECT_EQ(run.outcome, RunOutcome::Completed);
    EXPECT_NE(run.console.find("DAY           OUT OF RANGE\nANOTHER (Y/N)   \n"
                               "Date for Requested Position:  "),
              std::string::npos);
    EXPECT_EQ(run.printer.find("Date:       1/1/2002"), std::string::npos);
  }
  // Dates beyond what single precision holds as a Julian day number, for the
  // perihelion or the requested date: no place (once every such date had
  // the same one, at r = q), and no advice about hyperbolas.
  const struct {
    const char* name;
    const char* perihelion;
    const char* requested;
  } dates[] = {
      {"perihelion year 9e9", "9e9\n1\n1\n", "2000\n1\n1\n"},
      {"perihelion day 1e30", "2000\n1\n1e30\n", "2000\n1\n1\n"},
      {"perihelion day -1e30", "2000\n1\n-1e30\n", "2000\n1\n1\n"},
      {"perihelion month 1e30", "2000\n1e30\n1\n", "2000\n1\n1\n"},
      {"requested year 9e9", "2000\n1\n1\n", "9e9\n1\n1\n"},
      {"requested year -9e4", "2000\n1\n1\n", "-9e4\n1\n1\n"},
  };
  for (const auto& d : dates) {
    SCOPED_TRACE(d.name);
    RunSettings settings;
    std::ostringstream advice;
    Io io = memoryIo(std::string(d.perihelion) + "1\n1.2\n10\n20\n30\n" + d.requested + "N\n");
    io.diagnostics = &advice;
    runProgram(io, settings);
    EXPECT_EQ(count(io.console.pending, "OUT OF RANGE"), 1u);
    EXPECT_EQ(count(io.console.pending, "RIGHT ASCENSION"), 0u);
    EXPECT_EQ(advice.str(), "");
  }
  // The hyperbola is solved near perihelion after the date that had no position.
  const Transcript run =
      runScript("2000\n1\n1\n1\n1.2\n10\n20\n30\n2002\n1\n1\nY\n2000\n1\n2\nN\n");
  EXPECT_EQ(count(run.console, "OUT OF RANGE"), 1u);
  EXPECT_EQ(count(run.console, "RIGHT ASCENSION"), 1u);
  EXPECT_NE(run.printer.find("Date:       1/2/2000"), std::string::npos);
}

// Elements read from a file: no element prompts; the console shows the
// comet's name and elements, the printer also the equinox and where the
// elements come from. Typed J2000.0 angles are listed with their equinox.
TEST(Dialogue, ElementsReadFromAFile) {
  const std::string file = kData + "/CometEls_sample.txt";
  RunSettings settings;
  settings.comet = findMpcComet(readFile(file), "12P").comet;
  settings.elementsFile = "CometEls.txt";
  settings.hyperbolas = HyperbolaPolicy::Solve;
  const Transcript run = runScript("2024\n4\n1\nN\n", settings);
  EXPECT_EQ(run.outcome, RunOutcome::Completed);
  EXPECT_EQ(run.console.substr(0, run.console.find("RIGHT")),
            "12P/Pons-Brooks\n"
            "Perihelion DATE:              4/21.1247/2024\n"
            "Perihelion Distance (q) ->       0.780788\n"
            "Eccentricity (e)        ->       0.954566\n"
            "Arg of Perihelion (w)         198.9883\n"
            "Longitude of Asc Node (\u03A9)     255.8559\n"
            "Inclination (i)               74.1918\n"
            "Angles of the ecliptic and equinox J2000.0\n"
            "\n\n\n\n\nDate for Requested Position:  \n\nYEAR          MONTH         DAY           ");
  const std::string margin(9, ' ');
  EXPECT_EQ(run.printer.substr(0, run.printer.find(margin + "Date:")),
            "\f              Comet Elements:\n\n" +
            margin + "12P/Pons-Brooks\n" +
            margin + "Perihelion Date:                 4/21.1247/2024\n" +
            margin + "Perihelion Distance (q):         0.780788\n" +
            margin + "Eccentricity (e) :               0.954566\n" +
            margin + "Arg of Perihelion (w):           198.9883\n" +
            margin + "Longitude of Ascending Node (\u03A9): 255.8559\n" +
            margin + "Inclination (i):                 74.1918\n" +
            margin + "Equinox of w, \u03A9 and i:           J2000.0\n" +
            margin + "Reference:                       MPEC 2024-R10, epoch 20240907\n" +
            margin + "Elements file:                   CometEls.txt\n\n\n");
  EXPECT_EQ(testing::transcriptFault(run), "");

  // The same elements typed, with --equinox 2000: the same report.
  RunSettings typed;
  typed.typedEquinox = Equinox::J2000;
  const Transcript byHand = runScript(
      "2024\n4\n21.1247\n0.780788\n0.954566\n198.9883\n255.8559\n74.1918\n2024\n4\n1\nN\n", typed);
  EXPECT_EQ(byHand.console.substr(byHand.console.find("RIGHT")), run.console.substr(run.console.find("RIGHT")));
  EXPECT_NE(byHand.printer.find(margin + "Inclination (i):                 74.1918\n" + margin +
                                "Equinox of w, \u03A9 and i:           J2000.0\n\n\n"),
            std::string::npos);
}

// A hyperbola that the series declines is out of range without the option,
// and after the first such date standard error says, once, what solves it.
TEST(Dialogue, HyperbolaOutOfRangeIsExplainedOnce) {
  const std::string typed = "2000\n1\n1\n1\n1.2\n10\n20\n30\n2002\n1\n1\nY\n2003\n1\n1\nN\n";
  std::ostringstream errors;
  Io io = memoryIo(typed);
  io.diagnostics = &errors;
  EXPECT_EQ(runProgram(io), RunOutcome::Completed);
  EXPECT_EQ(count(io.console.pending, "OUT OF RANGE"), 2u);
  EXPECT_EQ(errors.str(), "cometpos: OUT OF RANGE for a hyperbolic orbit far from perihelion;"
                          " --hyperbolic solves such dates\n");
  EXPECT_EQ(io.console.pending, runScript(typed).console);  // the console is the same as without it

  RunSettings hyperbolic;
  hyperbolic.hyperbolas = HyperbolaPolicy::Solve;
  const Transcript solved = runScript(typed, hyperbolic);
  EXPECT_EQ(count(solved.console, "OUT OF RANGE"), 0u);
  EXPECT_EQ(count(solved.console, "RIGHT ASCENSION"), 2u);
}

}  // namespace
}  // namespace cometpos

/*
 * Feeds short observatory lists to the parser and checks the entries, the malformed lines with
 * their reasons, and the error that rejects a whole text. The parsed list then goes to the lookup,
 * which turns a code into a site or into a status and a message; the download check asks whether a
 * text is usable as a list at all. A sample page on disk serves several tests, and the other
 * inputs are written out in place. Expected line numbers and list positions follow the order of
 * lines in those texts, so inserting a line means renumbering the messages.
 */
#include <gtest/gtest.h>

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "observer/observatory_codes.h"

namespace cometpos {
namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;

// The path is joined to the macro's string literal at compile time. The open is not checked: a
// missing file gives an empty string, and the tests then fail on the parser's result for an empty
// text.
std::string readSample() {
  std::ifstream in(COMETPOS_OBSERVER_TEST_DATA "/ObsCodes-head.html");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ObservatoryCodes, ReadsThePublishedPage) {
  const ObservatoryList list = parseObservatoryCodes(readSample());
  EXPECT_EQ(list.error, "");
  EXPECT_TRUE(list.malformed.empty());
  // ASSERT rather than EXPECT, because entries[5] and entries[6] below would read past the end of
  // a shorter list.
  ASSERT_EQ(list.entries.size(), 11u);
  EXPECT_EQ(list.entries.front().code, "000");
  EXPECT_EQ(list.entries.front().lineNumber, 4u);  // the <pre> line is the heading
  // Figures that fill their columns to the edge.
  const ObservatoryEntry& meudon = list.entries[5];
  EXPECT_EQ(meudon.code, "005");
  // Doubles compared exactly: the parser must arrive at the same double as the compiler does for
  // the literal 2.231.
  EXPECT_EQ(meudon.longitudeEastDeg, 2.231);
  EXPECT_EQ(meudon.rhoCosPhi, 0.659891);
  EXPECT_EQ(meudon.rhoSinPhi, 0.748875);
  EXPECT_EQ(meudon.name, "Meudon");
  // Short figures of the older lines.
  EXPECT_EQ(list.entries[2].rhoSinPhi, 0.781);
  EXPECT_EQ(list.entries[6].name, "Fabra Observatory, Barcelona");
}

TEST(ObservatoryCodes, GreenwichFromItsParallaxConstants) {
  const ObservatoryLookup found = lookupObservatory(parseObservatoryCodes(readSample()), "000");
  ASSERT_EQ(found.status, ObservatoryStatus::found);
  const Site& site = *found.site;
  // The Airy transit circle: 51.4778° N (WGS84), about 45 m; five-digit
  // parallax constants hold the site to some 60 m.
  EXPECT_NEAR(site.latitudeRad / kDegree, 51.4778, 0.001);
  EXPECT_NEAR(site.longitudeEastRad / kDegree, 0.0, 1e-12);
  EXPECT_NEAR(site.heightM, 45.0, 60.0);
  EXPECT_EQ(site.name, "Greenwich");
  EXPECT_EQ(site.code, "000");
  // Round trip through ERFA's geodetic-to-geocentric conversion.
  double xyz[3];
  // The parallax constants are x and z in units of the equatorial radius, 6378137 m. At longitude
  // 0 nothing goes into y, so x alone must give back 0.62411. The bound 1e-12 is about 6
  // micrometres, which leaves room for rounding only.
  eraGd2gc(ERFA_WGS84, site.longitudeEastRad, site.latitudeRad, site.heightM, xyz);
  EXPECT_NEAR(xyz[0] / 6378137.0, 0.62411, 1e-12);
  EXPECT_NEAR(xyz[2] / 6378137.0, 0.77873, 1e-12);
}

TEST(ObservatoryCodes, PlainTextHostileLinesAndLookups) {
  const std::string text =
      "Code  Long.   cos      sin    Name\r\n"
      "568 204.52780 0.94171 +0.33725 Maunakea\r\n"
      "250                            Hubble \xc2\x9b" "2J Space \xe2\x80\xaeTelescope&#x202E;\x9b\n"
      "X01 10.0       0.8             Half blank\n"
      "X02 abc      0.80000 +0.59000 Not a number\n"
      "X03 361.0    0.80000 +0.59000 Too far east\n"
      "X04 10.0     0.80000 +0.09000 Inside the Earth\n"
      "X05 10.0     0.80000 +0.59840 Smith &amp; Sons &lt;obs&gt; &#65;&#x42; &bogus; &#7;\x01tab\there\n"
      "X05 11.0     0.80000 +0.59840 Again\n"
      "X#6 10.0     0.80000 +0.59000 Bad code\n"
      "X07+10.0     0.80000 +0.59000 No space\n"
      "X08 10.0     0.80000 -0.59000 " + std::string(300, 'n') + "\n"
      "X09 10.0     0.80000 +0.59840\n"
      "\n";
  const ObservatoryList list = parseObservatoryCodes(text);
  EXPECT_EQ(list.error, "");
  // Entered are 568, 250, X05 and X09: a line with all its coordinates blank and a line without a
  // name still count as entries.
  ASSERT_EQ(list.entries.size(), 4u);
  // &#65; and &#x42; decode to A and B, while the unknown &bogus; stays as written. The character
  // from &#7;, the raw byte 1 and the tab become one question mark each, so control characters
  // made by decoding are replaced too.
  EXPECT_EQ(list.entries[2].name, "Smith & Sons <obs> AB &bogus; ??tab?here");
  EXPECT_EQ(list.entries[3].code, "X09");
  EXPECT_EQ(list.entries[3].name, "");

  struct Case {
    const char* code;
    ObservatoryStatus status;
    const char* message;
  };
  const Case cases[] = {
      {"568", ObservatoryStatus::found, ""},
      {"X05", ObservatoryStatus::found, ""},
      {"250", ObservatoryStatus::noCoordinates,
       "observatory 250 (Hubble ?2J Space ?Telescope?\?) has no fixed site: space-based or roving"},
      {"X01", ObservatoryStatus::malformedLine, "observatory X01: line 4 of the list is malformed: coordinates partly blank"},
      {"X02", ObservatoryStatus::malformedLine,
       "observatory X02: line 5 of the list is malformed: longitude \"abc\" is not a number"},
      {"X03", ObservatoryStatus::malformedLine,
       "observatory X03: line 6 of the list is malformed: longitude outside 0..360"},
      {"X04", ObservatoryStatus::malformedLine,
       "observatory X04: line 7 of the list is malformed: parallax constants not on the Earth's surface"},
      {"X07", ObservatoryStatus::malformedLine,
       "observatory X07: line 11 of the list is malformed: no space after the code"},
      {"X08", ObservatoryStatus::malformedLine,
       "observatory X08: line 12 of the list is malformed: line longer than 256 characters"},
      {"X06", ObservatoryStatus::unknownCode, "observatory code \"X06\" is not in the list"},
      {"ZZZ", ObservatoryStatus::unknownCode, "observatory code \"ZZZ\" is not in the list"},
  };
  for (const auto& c : cases) {
    const ObservatoryLookup lookup = lookupObservatory(list, c.code);
    EXPECT_EQ(lookup.status, c.status) << c.code;
    EXPECT_EQ(lookup.message, c.message) << c.code;
    EXPECT_EQ(lookup.site.has_value(), c.status == ObservatoryStatus::found) << c.code;
  }
  // The repeated code and the line without a code are reported, not entered.
  ASSERT_EQ(list.malformed.size(), 8u);
  EXPECT_EQ(list.malformed[4].reason, "code already listed on line 8");
  EXPECT_EQ(list.malformed[5].reason, "does not start with a three-character code");
  EXPECT_EQ(list.malformed[5].code, "");
  // Maunakea: 19.826° N, 155.473° W, 4.2 km.
  const Site maunakea = *lookupObservatory(list, "568").site;
  EXPECT_NEAR(maunakea.latitudeRad / kDegree, 19.826, 0.002);
  // East longitudes beyond 180 degrees come back negative: 204.5278 becomes -155.4722.
  EXPECT_NEAR(maunakea.longitudeEastRad / kDegree, 204.5278 - 360.0, 1e-9);
  EXPECT_NEAR(maunakea.heightM, 4200.0, 150.0);
}

// Lines ending in CR alone, a byte-order mark, and sites the constants put
// too high or too low: a typed site's bounds, widened by the rounding of the
// constants as written (three decimals leave some 4 km open, six 4 m).
TEST(ObservatoryCodes, LineEndsByteOrderMarkAndHeights) {
  std::string oldMac = readSample();
  std::replace(oldMac.begin(), oldMac.end(), '\n', '\r');
  const ObservatoryList crOnly = parseObservatoryCodes(oldMac);
  EXPECT_EQ(crOnly.error, "");
  ASSERT_EQ(crOnly.entries.size(), 11u);
  EXPECT_EQ(crOnly.entries.front().lineNumber, 4u);
  EXPECT_EQ(crOnly.entries.back().name, "Caussols");
  // With the mark left in, the first three bytes would be EF BB BF instead of 568. The literal is
  // split so that \xBF does not run on into the digits.
  const ObservatoryList marked = parseObservatoryCodes("\xEF\xBB\xBF" "568 204.52780 0.94171 +0.33725 Maunakea\n");
  ASSERT_EQ(marked.entries.size(), 1u);
  EXPECT_EQ(marked.entries.front().code, "568");

  struct Case {
    const char* line;
    const char* reason;  // "" for a site
  };
  // X10 by hand: 1.00000 times 6378137 m, less the polar radius of 6356752 m, is 21385 m. X11
  // writes no decimals, where half a unit would be some 3189 km, yet it must be refused all the
  // same. In X13 to X16 the longitude 11.45920 touches the next figure, so the fields can be told
  // apart only by column.
  const Case cases[] = {
      {"X10   0.0000 0.00000 +1.00000 The pole, 21 km up", "site height 21385 m outside -500 m .. 10000 m"},
      {"X11   0.0000 0       1        The pole in whole numbers", "site height 21385 m outside -500 m .. 10000 m"},
      {"X12   0.0000 0.00000 +0.99000 The pole, 42 km down", "site height -42397 m outside -500 m .. 10000 m"},
      {"X13  11.459200.709413+0.704671 10100 m", "site height 10099 m outside -500 m .. 10000 m"},
      {"X14  11.459200.709391+0.704649 9900 m", ""},
      {"X15  11.459200.708227+0.703485 -600 m", "site height -599 m outside -500 m .. 10000 m"},
      {"X16  11.459200.708240+0.703498 -480 m", ""},
      {"002   0.62   0.622   +0.781   Rayleigh, 3 km up by its three decimals", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Greenwich goes first so that the text holds one good entry; with none, the parser reports a
    // whole-text error and drops its malformed lines, and the reason would be lost. It also makes
    // the tested line number 2, which ends without a newline.
    const ObservatoryList list = parseObservatoryCodes("000   0.0000 0.62411 +0.77873 Greenwich\n" + std::string(c.line));
    const ObservatoryLookup found = lookupObservatory(list, std::string(c.line, 3));
    if (*c.reason == '\0') {
      EXPECT_EQ(found.status, ObservatoryStatus::found) << found.message;
    } else {
      EXPECT_EQ(found.status, ObservatoryStatus::malformedLine);
      EXPECT_EQ(found.message, "observatory " + std::string(c.line, 3) + ": line 2 of the list is malformed: " +
                                   c.reason);
    }
  }
}

TEST(ObservatoryCodes, RefusesWholeTexts) {
  EXPECT_EQ(parseObservatoryCodes("").error, "no observatory lines in the text");
  // The Maunakea line is well formed but comes after </pre>, so it must not be read.
  EXPECT_EQ(parseObservatoryCodes("<html><pre>\n</pre>568 204.52780 0.94171 +0.33725 Outside\n").error,
            "no observatory lines in the text");
  // One byte over the limit.
  EXPECT_EQ(parseObservatoryCodes(std::string(kMaxObservatoryText + 1, ' ')).error,
            "observatory list larger than 8 MiB");
  // Lines of which none is an observatory's: the first one's fault, and no lists.
  const ObservatoryList noEntry = parseObservatoryCodes("\x89PNG\r\n\x1a\nXYZ 400.0 0.62411 +0.77873 Nowhere\n");
  EXPECT_EQ(noEntry.error, "no observatory lines in the text (line 1: does not start with a three-character code)");
  EXPECT_TRUE(noEntry.malformed.empty());
}

// A download is taken as the list only when it gives a code with coordinates.
TEST(ObservatoryCodes, CheckOfADownloadedList) {
  const ObservatoryListCheck published = checkObservatoryList(readSample());
  // The dereference runs only if the comparison fails, and then problem holds a value.
  EXPECT_EQ(published.problem, std::nullopt) << *published.problem;
  EXPECT_EQ(published.codes, 11u);

  struct Case {
    const char* name;
    const char* text;
    const char* problem;
  };
  // The first text parses without error but offers no coordinates. In the error page "Ser" passes
  // for a code and the "v" after it is the fault; the element file fails earlier, on its leading
  // blanks.
  const Case refused[] = {
      {"space-based only", "250                             Hubble Space Telescope\n",
       "not a list of observatory codes: no code with coordinates"},
      {"an error page", "<html><body><pre>Service unavailable</pre></body></html>\n",
       "not a list of observatory codes: no observatory lines in the text (line 1: no space after the code)"},
      {"empty", "\n", "not a list of observatory codes: no observatory lines in the text"},
      {"an element file",
       "    PK12P010  2024 04 21.1347  0.780788  0.954559  198.8585  255.8560   74.1924  20240907"
       "   5.0  6.0  12P/Pons-Brooks\n",
       "not a list of observatory codes: no observatory lines in the text (line 1: does not start with a"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    const ObservatoryListCheck check = checkObservatoryList(c.text);
    ASSERT_TRUE(check.problem);
    // rfind from position 0 can match only at the start, so this compares prefixes; the last
    // expected text is deliberately cut short.
    EXPECT_EQ(check.problem->rfind(c.problem, 0), 0u) << *check.problem;
  }
}

}  // namespace
}  // namespace cometpos

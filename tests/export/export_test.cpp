// The export's layouts: the MPC's one-line layout read back by the
// program's own reader (catalog/mpc_line.h, precise/file_elements.h) gives
// the elements to the layout's precision, its columns where the MPC puts
// them, whatever the name; the other formats' fields as their readers want
// them (PyEphem and configparser read them in export_peers_test.py).
#include "export/export_formats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "catalog/mpc_line.h"
#include "precise/file_elements.h"

namespace {

using namespace cometpos;

// The fixed reference, magnitudes and epoch are what the read-back test expects of every case: JD
// 2460560.5 is 2024 September 7, 0h, hence "20240907" there. The tests vary only the names and the
// orbit, or clear the optional fields afterwards.
ExportedComet comet(std::string packed, std::string name, precise::EclipticJ2000Elements elements) {
  ExportedComet c;
  c.packed = std::move(packed);
  c.name = std::move(name);
  c.reference = "MPEC 2024-R10";
  c.absoluteMagnitude = 5.0;
  c.slope = 6.0;
  c.elements = elements;
  c.epochTt = TwoPartJd{2460560.5, 0.0};
  return c;
}

// One double near 2.46 million days resolves about 5e-10 day, far finer than the 0.5e-4 day these
// tests compare to.
double jd(TwoPartJd t) { return t.jd1 + t.jd2; }

TEST(MpcExport, ReadBackByTheProgramsReaderWithinTheLayoutsPrecision) {
  struct Case {
    const char* packed;
    const char* name;
    precise::EclipticJ2000Elements elements;
    const char* firstColumns;
  };
  // The first twelve columns depend on the kind of designation. A numbered comet starts at the
  // first column, and a fragment's letter goes to the twelfth, so "0073Pb" becomes "0073P      b".
  // A provisional designation follows four blanks.
  const Case cases[] = {
      {"0012P", "12P/Pons-Brooks", {{2460421.5, 0.62468}, 0.78078812, 0.95456637, 198.98834, 255.85593, 74.191849},
       "0012P       "},
      {"0073Pb", "73P-B/Schwassmann-Wachmann", {{2459816.5, 0.288}, 0.972962, 0.686225, 199.0813, 69.6011, 11.2326},
       "0073P      b"},
      {"CK23A030", "C/2023 A3 (Tsuchinshan-ATLAS)", {{2460580.5, 1.24075936}, 0.391410364, 1.0000931309,
       308.4935479, 21.5594554, 139.1104624}, "    CK23A030"},
      // A perihelion at the month's last instant: its day rounds to 32.0000.
      {"0002I", "2I/Borisov", {{2458818.5, 0.99999}, 1.99649985, 3.3434808766, 209.1986888, 307.912104, 44.1921918},
       "0002I       "},
      // An angle just below 360 and a large e.
      {"CK99X010", "C/1999 X1 (Test)", {{2451544.5, 0.5}, 12.5, 15.25, 359.99999, 0.00001, 179.99999},
       "    CK99X010"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    const std::optional<std::string> line =
        exportRecord(ExportFormat::mpc, comet(c.packed, c.name, c.elements), TwoPartJd{}, why);
    ASSERT_TRUE(line.has_value()) << why;
    ASSERT_EQ(line->back(), '\n');
    // The record carries its own line end, which is taken off before the reader gets the text.
    const std::string text = line->substr(0, line->size() - 1);
    EXPECT_EQ(text.substr(0, 12), c.firstColumns);
    const std::optional<CometRecord> read = parseMpcLine(text);
    ASSERT_TRUE(read.has_value()) << text;
    EXPECT_EQ(read->name, c.name);
    EXPECT_EQ(read->epoch, "20240907");
    EXPECT_EQ(read->reference, "MPEC 2024-R10");
    // The packed name must come back whole from its separate columns, the fragment's letter joined
    // to the number again.
    EXPECT_EQ(mpcNames(text).packed, c.packed);
    ASSERT_TRUE(read->absoluteMagnitude && read->slope);
    // 5 and 6 are exact in a float, so plain equality holds.
    EXPECT_EQ(*read->absoluteMagnitude, 5.0f);
    EXPECT_EQ(*read->slope, 6.0f);
    const precise::EclipticJ2000Elements back = precise::preciseElements(*read);
    // Half a unit of the last decimal is the most that rounding to four decimals of a day may move
    // the time; the 1e-9 allows for the arithmetic in doubles.
    EXPECT_NEAR(jd(back.perihelionTt), jd(c.elements.perihelionTt), 0.5e-4 + 1e-9);
    // From 10 up, e needs a second digit before the point and gives up a decimal for it, so 15.25
    // is held to 0.5e-5.
    const double eStep = c.elements.e < 10 ? 0.5e-6 : 0.5e-5;
    EXPECT_NEAR(back.q, c.elements.q, 0.5e-6 + 1e-12);
    EXPECT_NEAR(back.e, c.elements.e, eStep + 1e-12);
    // Angles are compared around the circle: 359.99999 rounds to 360.0000, and whether it reads
    // back as 360 or 0 the remainder is only 0.00001. The inclination ends at 180 and needs no
    // such wrap.
    EXPECT_NEAR(std::remainder(back.argPerihelionDeg - c.elements.argPerihelionDeg, 360.0), 0.0, 0.5e-4 + 1e-9);
    EXPECT_NEAR(std::remainder(back.ascendingNodeDeg - c.elements.ascendingNodeDeg, 360.0), 0.0, 0.5e-4 + 1e-9);
    EXPECT_NEAR(back.inclinationDeg, c.elements.inclinationDeg, 0.5e-4 + 1e-9);
  }
}

TEST(MpcExport, KeepsItsColumnsWhateverTheNameAndRefusesWhatTheyCannotHold) {
  const precise::EclipticJ2000Elements orbit{{2460421.5, 0.5}, 0.78, 0.95, 10.0, 20.0, 30.0};
  // A name longer than its 56 columns, cut before a character of two bytes.
  const std::string longName = "C/2024 Z9 (" + std::string(44, 'x') + "\xCA\xBB" "umuamua)";
  std::string why;
  const std::optional<std::string> line = exportRecord(ExportFormat::mpc, comet("CK24Z090", longName, orbit), {}, why);
  ASSERT_TRUE(line.has_value());
  // "C/2024 Z9 (" is 11 bytes and the x's are 44, so the two-byte character would take bytes 56
  // and 57. Only its first half would fit in the 56 columns, so the name stops at 55.
  EXPECT_EQ(line->substr(102, 55), longName.substr(0, 55));
  EXPECT_EQ(line->substr(157, 3), "  M");  // two blanks where the cut character would not fit, then the reference
  ASSERT_TRUE(parseMpcLine(line->substr(0, line->size() - 1)).has_value());

  // Unknown magnitudes and epoch must not stop the export, and must read back as absent, not as
  // zero.
  ExportedComet noMagnitudes = comet("0012P", "12P/Pons-Brooks", orbit);
  noMagnitudes.absoluteMagnitude.reset();
  noMagnitudes.slope.reset();
  noMagnitudes.epochTt.reset();
  const std::optional<std::string> bare = exportRecord(ExportFormat::mpc, noMagnitudes, {}, why);
  ASSERT_TRUE(bare.has_value());
  const std::optional<CometRecord> read = parseMpcLine(bare->substr(0, bare->size() - 1));
  ASSERT_TRUE(read.has_value());
  EXPECT_FALSE(read->absoluteMagnitude.has_value());
  EXPECT_TRUE(read->epoch.empty());

  precise::EclipticJ2000Elements far = orbit;
  far.perihelionTt = TwoPartJd{5373484.5, 0.0};  // the year 10000
  EXPECT_FALSE(exportRecord(ExportFormat::mpc, comet("0012P", "12P", far), {}, why).has_value());
  EXPECT_NE(why.find("years"), std::string::npos);
  // Starting again from the good orbit leaves q as the only reason for the second refusal.
  far = orbit;
  far.q = 5000.0;
  EXPECT_FALSE(exportRecord(ExportFormat::mpc, comet("0012P", "12P", far), {}, why).has_value());
}

TEST(XephemExport, TheTypeOfTheConicAndNoCommaInTheName) {
  struct Case {
    double e;
    char type;
  };
  // The type follows the exact e: 1.0000001 would print as 1.000000 at six decimals, yet must
  // still be a hyperbola.
  for (const Case c : {Case{0.5, 'e'}, Case{1.0, 'p'}, Case{1.0000001, 'h'}}) {
    std::string why;
    const std::optional<std::string> line = exportRecord(
        ExportFormat::xephem, comet("0012P", "A, B|C", {{2460421.5, 0.5}, 0.78, c.e, 10.0, 20.0, 30.0}),
        TwoPartJd{2460421.5, 0.0}, why);
    ASSERT_TRUE(line.has_value());
    // Commas separate the fields and bars the subfields, so each becomes a blank: "A, B|C" gives
    // "A  B C", with two blanks after the A.
    EXPECT_EQ(line->substr(0, 9), std::string("A  B C,") + c.type + ",");
  }
}

TEST(StellariumExport, SectionNamesOfTheNamesLettersAndDigits) {
  EXPECT_EQ(stellariumSection("C/2023 A3 (Tsuchinshan-ATLAS)"), "c2023a3tsuchinshanatlas");
  EXPECT_EQ(stellariumSection("12P/Pons-Brooks"), "12pponsbrooks");
  // Brackets and line ends would break the section's header line, so they are dropped like other
  // punctuation.
  EXPECT_EQ(stellariumSection("]\n[x"), "x");
  // A name with no letter or digit falls back to a fixed word, so the section is never nameless.
  EXPECT_EQ(stellariumSection("///"), "comet");
  // The designation ends before the bracketed name, or for a numbered comet before the slash; the
  // slash after a leading "C" or "P" stays.
  EXPECT_EQ(designationOf("C/2023 A3 (Tsuchinshan-ATLAS)"), "C/2023 A3");
  EXPECT_EQ(designationOf("12P/Pons-Brooks"), "12P");
  EXPECT_EQ(designationOf("P/2010 A2 (LINEAR)"), "P/2010 A2");
}

}  // namespace

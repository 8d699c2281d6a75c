// The Tycho-2 record reader on the catalogue's real first records and on
// hostile ones; the reduced file against the records it was made from, by
// region, and damaged; gzip data whole, in members and broken.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <numbers>
#include <set>
#include <tuple>

#include "skydata/telescopic_catalogue.h"
#include "tests/tycho/tycho2_maker.h"
#include "tycho/gzip_text.h"
#include "tycho/tycho2_record.h"
#include "tycho/tycho2_reduced.h"

namespace {

using namespace cometpos;
using namespace cometpos::tycho;
using made::MadeStar;
// Records, made stars and the caps listed below are in degrees, while starsInCap and separation
// take radians; this factor converts between them, and dividing by it turns a separation back into
// degrees.
constexpr double kDeg = std::numbers::pi / 180;

// Places and proper motions are compared with EXPECT_EQ, so the reader must give the very double
// that the compiler makes of the same decimal text. Only vMag, which is computed from two
// magnitudes, is given a tolerance.
TEST(Tycho2Record, TheCataloguesFirstRecords) {
  std::string problem;
  const auto a = readTycho2Record(made::kFirstRecords[0], problem);
  ASSERT_TRUE(a) << problem;
  EXPECT_EQ(std::tie(a->tyc1, a->tyc2, a->tyc3, a->hip), std::make_tuple(1, 8, 1, 0));
  EXPECT_EQ(a->raJ2000Deg, 2.31750494);
  EXPECT_EQ(a->decJ2000Deg, 2.23184345);
  EXPECT_EQ(a->pmRaCosDecMasYr, -16.3);
  EXPECT_EQ(a->pmDecMasYr, -9.0);
  EXPECT_NEAR(a->vMag, 12.146, 1e-12);  // BT = VT
  const auto b = readTycho2Record(made::kFirstRecords[1], problem);
  ASSERT_TRUE(b) << problem;
  EXPECT_EQ(b->tyc2, 13);
  // V is VT less 0.090 times the colour BT - VT: here 8.670 - 0.090 * 1.818 = 8.50638.
  EXPECT_NEAR(b->vMag, 8.670 - 0.090 * (10.488 - 8.670), 1e-12);
  // Flagged X: the observed place, no proper motion; 1-33-1 has BT alone.
  const auto c = readTycho2Record(made::kFirstRecords[2], problem);
  ASSERT_TRUE(c) << problem;
  EXPECT_EQ(c->raJ2000Deg, 1.58432611);
  EXPECT_EQ(c->decJ2000Deg, 0.94286667);
  EXPECT_EQ(c->pmRaCosDecMasYr, 0.0);
  EXPECT_EQ(c->pmDecMasYr, 0.0);
  EXPECT_NEAR(c->vMag, 12.512, 1e-12);
  // One carriage return after the 206 bytes is accepted, as a file with CRLF line ends would leave
  // it. The hostile cases below show that a second one is refused.
  const auto d = readTycho2Record(std::string(made::kFirstRecords[3]) + "\r", problem);
  ASSERT_TRUE(d) << problem;
  EXPECT_EQ(d->raJ2000Deg, 1.80874194);
  EXPECT_NEAR(d->vMag, 12.235 - 0.090 * (13.035 - 12.235), 1e-12);
  // The test's writer lays records out as the catalogue does.
  MadeStar made;
  made.tyc1 = 1;
  made.tyc2 = 8;
  made.raDeg = 2.31750494;
  made.decDeg = 2.23184345;
  made.pmRa = -16.3;
  made.pmDec = -9.0;
  made.bt = made.vt = 12.146;
  made.observedRaDeg = 2.31754222;
  made.observedDecDeg = 2.23186444;
  const std::string line = made::tycho2Line(made);
  // Byte 57 is the separator behind the proper motions. The writer fills the columns after it with
  // fixed figures (" 12" where this record has " 68"), so the comparison has to stop there, and BT
  // is checked apart at byte 111.
  EXPECT_EQ(line.substr(0, 57), std::string(made::kFirstRecords[0]).substr(0, 57));
  EXPECT_EQ(line.substr(110, 6), "12.146");
}

TEST(Tycho2Record, HostileRecordsAreRefusedWithTheirReason) {
  const std::string good = made::kFirstRecords[0];
  const std::string x = made::kFirstRecords[2];
  // Overwrites a field from its byte number, counted from 1 as in the catalogue's layout. As many
  // bytes go out as come in, so the record stays 206 long and gets past the length check to the
  // field under test.
  const auto at = [](std::string line, int byte, std::string_view text) {
    return line.replace(static_cast<std::size_t>(byte - 1), text.size(), text);
  };
  // The byte named in a number's problem is the first of its field, not the offending one: "
  // 2.3175049x" goes wrong at byte 27 and is reported at 16. The case with a NUL inside gives its
  // length of 6, as the string would otherwise end at the NUL, and its literal is split so that
  // "\0" and "6" do not join into one octal escape.
  const struct {
    std::string line;
    const char* problem;
  } cases[] = {
      {"", "0 bytes, not 206"},
      {good.substr(0, 205), "205 bytes, not 206"},
      {good + " ", "207 bytes, not 206"},
      {good + "\r\r", "207 bytes, not 206"},
      {at(good, 28, " "), "byte 28: no '|'"},
      {at(good, 13, ";"), "byte 13: no '|'"},
      {at(good, 5, "0"), "byte 5: no blank between the parts of the TYC number"},
      {at(good, 1, "0000"), "byte 1: out of range"},
      {at(good, 1, "00a1"), "byte 1: no number"},
      {at(good, 12, " "), "byte 12: blank"},
      {at(good, 14, "Q"), "byte 14: not a position flag (' ', 'P' or 'X')"},
      {at(good, 16, "  2.3175049x"), "byte 16: no number"},
      {at(good, 16, "         nan"), "byte 16: no number"},
      {at(good, 16, "         inf"), "byte 16: no number"},
      {at(good, 16, "      1e+002"), "byte 16: no number"},
      {at(good, 16, "  2.31.50494"), "byte 16: no number"},
      {at(good, 16, " -2.31750494"), "byte 16: out of range"},
      {at(good, 16, "360.00000000"), "byte 16: out of range"},
      {at(good, 16, "            "), "byte 16: blank"},
      {at(good, 29, "-90.00000001"), "byte 29: out of range"},
      {at(good, 29, "  2.2 184345"), "byte 29: no number"},
      {at(good, 42, " --16.3"), "byte 42: no number"},
      {at(good, 42, std::string("  -1\x01.3")), "byte 42: no number"},
      {at(good, 50, "       "), "byte 50: blank"},
      {at(at(good, 111, "      "), 124, "      "), "no magnitude (BT and VT blank)"},
      {at(good, 124, "99.999"), "byte 124: out of range"},
      {at(good, 111, std::string("12.1\0" "6", 6)), "byte 111: no number"},
      {at(good, 143, "    -1"), "byte 143: out of range"},
      {at(good, 143, "  12x4"), "byte 143: no number"},
      {at(x, 153, "            "), "byte 153: blank"},
      {at(x, 166, " 91.00000000"), "byte 166: out of range"},
  };
  for (const auto& c : cases) {
    // PrintToString escapes control bytes, so a failing case with "\r", a NUL or 0x01 in it can
    // still be read in the output.
    SCOPED_TRACE(::testing::PrintToString(c.line));
    std::string problem;
    EXPECT_FALSE(readTycho2Record(c.line, problem));
    EXPECT_EQ(problem, c.problem);
  }
  // A flagged record's mean position is not read, whatever it holds; a 'P'
  // record's is.
  std::string problem;
  // The same bytes in an unflagged record would be refused as no number at byte 16; here the
  // observed place at bytes 153 and 166 is used instead.
  EXPECT_TRUE(readTycho2Record(at(x, 16, "  garbage   "), problem)) << problem;
  EXPECT_TRUE(readTycho2Record(at(good, 14, "P"), problem)) << problem;
}

// The reduced file of a made catalogue.
struct Reduced {
  std::vector<MadeStar> stars;
  std::string bytes;
  std::unique_ptr<Tycho2Catalogue> catalogue;
};

// Takes stars through the whole path: written as text in three files, added in order to one
// reduction, turned into bytes and opened. The checks are EXPECT because gtest's ASSERT macros
// need a void function, so callers must assert that catalogue is set before they use it.
Reduced reduce(std::vector<MadeStar> stars) {
  Reduced r{std::move(stars), {}, {}};
  Tycho2Reduction reduction;
  std::string problem;
  for (const std::string& file : made::catalogueFiles(r.stars, 3)) {
    EXPECT_TRUE(reduction.addFile(file, problem)) << problem;
  }
  EXPECT_EQ(reduction.records(), r.stars.size());
  r.bytes = reduction.bytes();
  r.catalogue = Tycho2Catalogue::open(r.bytes, problem);
  EXPECT_TRUE(r.catalogue) << problem;
  return r;
}

// The separation of two places by the cosine rule on unit vectors' cross
// product (another route than the code's), radians.
double separation(double ra1, double dec1, double ra2, double dec2) {
  const double a[3] = {std::cos(dec1) * std::cos(ra1), std::cos(dec1) * std::sin(ra1), std::sin(dec1)};
  const double b[3] = {std::cos(dec2) * std::cos(ra2), std::cos(dec2) * std::sin(ra2), std::sin(dec2)};
  const double cross[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  // The atan2 of the sine and cosine parts stays accurate at any angle. An acos of the dot product
  // alone would lose its digits near zero, where places are compared below to 1 mas.
  return std::atan2(std::hypot(cross[0], cross[1], cross[2]), a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
}

TEST(Tycho2Reduced, ARegionQueryGivesEveryStarOfTheCapOnce) {
  // The patch of radius 4 degrees around RA 359.5 lies across RA 0 and holds about half of the
  // 40000 stars, so queries there must join both ends of the RA range.
  const Reduced r = reduce(made::madeCatalogue(40000, 359.5, 1.0, 4.0, 0.5, 7));
  ASSERT_TRUE(r.catalogue);
  EXPECT_EQ(r.catalogue->starCount(), r.stars.size());
  // At most 15 bytes for each star and 500000 for all the rest: 1100000 for these 40000 stars.
  EXPECT_LE(r.bytes.size(), r.stars.size() * 15 + 500000);
  // The caps take in the seam at RA 0, both poles, a cap of 0.01 degrees and, with radius 180, the
  // whole sky. A limit of 13 leaves out no star by brightness, since the made V is at most 12.5.
  const struct {
    double raDeg, decDeg, radiusDeg, mag;
  } caps[] = {{359.5, 1.0, 0.7, 12}, {0.2, 0.5, 2.0, 10.5}, {180, 89.5, 3, 13}, {10, -90, 1.5, 13},
              {359.9, 1.0, 0.01, 13}, {0, 0, 180, 7}, {359.5, 1.0, 3.0, 9.25}};
  for (const auto& cap : caps) {
    SCOPED_TRACE(::testing::Message() << cap.raDeg << " " << cap.decDeg << " " << cap.radiusDeg);
    std::vector<sky::RegionStar> found;
    r.catalogue->starsInCap({cap.raDeg * kDeg, cap.decDeg * kDeg, cap.radiusDeg * kDeg}, cap.mag, found);
    std::set<std::tuple<int, int, int>> got;
    for (const sky::RegionStar& s : found) {
      EXPECT_EQ(s.catalogue, sky::CatalogueId::tycho2);
      // insert returns false for a number already in the set, which shows a star delivered more
      // than once by the same query.
      EXPECT_TRUE(got.insert({s.tyc.region, s.tyc.number, s.tyc.component}).second) << "twice";
    }
    std::size_t expected = 0, edge = 0;
    for (const MadeStar& m : r.stars) {
      const double v = made::madeV(m);
      const double ra = m.pflag == 'X' ? m.observedRaDeg : m.raDeg, dec = m.pflag == 'X' ? m.observedDecDeg : m.decDeg;
      // Signed distance from the cap's edge in degrees, negative inside.
      const double d = separation(ra * kDeg, dec * kDeg, cap.raDeg * kDeg, cap.decDeg * kDeg) / kDeg - cap.radiusDeg;
      // Those on the edges (a place to 1 mas, V to 0.5 mmag) left aside.
      if (std::fabs(d) < 1e-6 || std::fabs(v - cap.mag) < 6e-4) {
        ++edge;
        continue;
      }
      const bool inside = d < 0 && v <= cap.mag;
      EXPECT_EQ(got.count({m.tyc1, m.tyc2, m.tyc3}), inside ? 1u : 0u) << m.tyc1 << "-" << m.tyc2;
      expected += inside;
    }
    // Edge stars may be found or not, which leaves a range for the size. The upper bound also
    // catches results whose numbers belong to no made star, which the lookups above would miss.
    EXPECT_GE(found.size(), expected);
    EXPECT_LE(found.size(), expected + edge);
  }
  // Each star's figures as its record gives them.
  std::vector<sky::RegionStar> all;
  // A radius of 4 radians is more than pi, so the cap is the whole sky, and an infinite limit lets
  // every magnitude through.
  r.catalogue->starsInCap({0, 0, 4}, INFINITY, all);
  ASSERT_EQ(all.size(), r.stars.size());
  // The pointers go into r.stars, which is const and outlives the map. TYC3 can be left out of the
  // key because it is 1 for all made stars.
  std::map<std::pair<int, int>, const MadeStar*> made;
  for (const MadeStar& m : r.stars) made[{m.tyc1, m.tyc2}] = &m;
  for (const sky::RegionStar& s : all) {
    const MadeStar& m = *made.at({s.tyc.region, s.tyc.number});
    const double ra = m.pflag == 'X' ? m.observedRaDeg : m.raDeg, dec = m.pflag == 'X' ? m.observedDecDeg : m.decDeg;
    // A degree is 3.6e6 mas, so the place must come back within 1 mas.
    ASSERT_LT(separation(s.raJ2000Deg * kDeg, s.decJ2000Deg * kDeg, ra * kDeg, dec * kDeg) / kDeg * 3.6e6, 1.0);
    // Made proper motions have one decimal; 0.5 leaves room for rounding to whole mas/yr, such as
    // 27.7 to 28.
    ASSERT_NEAR(s.pmRaCosDecMasYr, m.pmRa, 0.5);
    ASSERT_NEAR(s.pmDecMasYr, m.pmDec, 0.5);
    ASSERT_NEAR(s.vMag, made::madeV(m), 5e-4 + 1e-9);
  }
  // The counts by magnitude, as the stars give them.
  std::size_t toTen = 0;
  // V is rounded to whole mmag before it is compared: 10.0004 counts as 10000 and is in, 10.0006
  // as 10001 and is out. Comparing the unrounded V could give another count than the file's.
  for (const MadeStar& m : r.stars) toTen += std::lround(made::madeV(m) * 1000) <= 10000;
  EXPECT_EQ(r.catalogue->countToStep(24), toTen);
  EXPECT_EQ(r.catalogue->countToStep(sky::kStarCountSteps - 1), r.stars.size());
  // About one star in a hundred is drawn with up to 3000 mas/yr in each coordinate, some 400 here,
  // so one beyond 2000 is as good as certain.
  EXPECT_GE(r.catalogue->largestProperMotionMasYr(), 2000);
  // Caps that are none give nothing.
  std::vector<sky::RegionStar> none;
  // A declination of 2 radians lies beyond the pole at about 1.571. The other calls have a NaN
  // place, a negative radius and a NaN magnitude limit.
  r.catalogue->starsInCap({0, 2, 1}, 12, none);
  r.catalogue->starsInCap({NAN, 0, 1}, 12, none);
  r.catalogue->starsInCap({0, 0, -1}, 12, none);
  r.catalogue->starsInCap({0, 0, 1}, NAN, none);
  EXPECT_TRUE(none.empty());
}

TEST(Tycho2Reduced, StarsOfTheHipparcosTableAreLeftOutOthersKeepTheirNumber) {
  const sky::HipparcosStar inTable = sky::hipparcosStar(100);
  // Counts up to the lowest HIP number that the table does not hold, so the test does not depend
  // on which numbers are absent.
  int absent = 1;
  while (sky::findHipparcosStar(absent)) ++absent;
  // Three stars at one place that differ in HIP number: the first has one in the table, the second
  // one absent from it, the third none. Equal BT and VT make their V exactly 9, 10 and 11.
  std::vector<MadeStar> stars(3);
  for (std::size_t i = 0; i < stars.size(); ++i) {
    stars[i].tyc1 = 5;
    stars[i].tyc2 = static_cast<int>(i) + 1;
    stars[i].raDeg = stars[i].observedRaDeg = inTable.raJ2000Deg;
    stars[i].decDeg = stars[i].observedDecDeg = inTable.decJ2000Deg;
    stars[i].vt = stars[i].bt = 9 + static_cast<double>(i);
  }
  stars[0].hip = inTable.hip;
  stars[1].hip = absent;
  Tycho2Reduction reduction;
  std::string problem;
  ASSERT_TRUE(reduction.addFile(made::catalogueFiles(stars, 1)[0], problem)) << problem;
  // records counts the star left out as well, so two of the three remain in the file.
  EXPECT_EQ(reduction.records(), 3u);
  EXPECT_EQ(reduction.leftOut(), 1u);
  const std::string bytes = reduction.bytes();
  const auto catalogue = Tycho2Catalogue::open(bytes, problem);
  ASSERT_TRUE(catalogue) << problem;
  std::vector<sky::RegionStar> found;
  // 1e-5 radians is about 2 arcseconds, far wider than the rounding of a place.
  catalogue->starsInCap({inTable.raJ2000Deg * kDeg, inTable.decJ2000Deg * kDeg, 1e-5}, 20, found);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(std::make_tuple(found[0].tyc.number, found[0].hip), std::make_tuple(2, absent));
  EXPECT_EQ(std::make_tuple(found[1].tyc.number, found[1].hip), std::make_tuple(3, 0));
  // A bad record names its line.
  Tycho2Reduction bad;
  EXPECT_FALSE(bad.addFile(made::tycho2Line(stars[0]) + "\n" + "0001 00002 1|\n", problem));
  EXPECT_EQ(problem, "line 2: 13 bytes, not 206");
}

TEST(Tycho2Reduced, ADamagedFileIsRefusedOrStaysBounded) {
  const Reduced r = reduce(made::madeCatalogue(3000, 10, 10, 5, 0.5, 3));
  ASSERT_TRUE(r.catalogue);
  // Offset of the index, added up from the parts ahead of it. It must follow any change of the
  // file's layout, or the flip at indexAt + 20 would strike something else.
  const std::size_t indexAt = kReducedMagic.size() + 12 + 8 + 8 * sky::kStarCountSteps + 8;
  // Returns a copy with one bit inverted. XOR changes the byte whatever its value, and the length
  // stays the same.
  const auto flipped = [&r](std::size_t at) {
    std::string b = r.bytes;
    b[at] = static_cast<char>(b[at] ^ 0x40);
    return b;
  };
  const struct {
    std::string bytes;
    const char* problem;
  } cases[] = {
      {"", "not a reduced Tycho-2 file"},
      {r.bytes.substr(0, 20), "not a reduced Tycho-2 file"},
      {flipped(3), "not a reduced Tycho-2 file"},
      {r.bytes.substr(0, r.bytes.size() - 1), "truncated"},
      {r.bytes + "x", "longer than its header says"},
      {flipped(kReducedMagic.size()), "truncated"},
      {flipped(indexAt + 20), "damaged (its index does not match its checksum)"},
      {flipped(kReducedMagic.size() + 14), "damaged (its index does not match its checksum)"},
  };
  for (const auto& c : cases) {
    std::string problem;
    EXPECT_FALSE(Tycho2Catalogue::open(c.bytes, problem));
    EXPECT_EQ(problem, c.problem);
  }
  // The stars' own bytes are not checked: whatever they hold, each star is
  // a place of the sky with bounded figures.
  std::string scrambled = r.bytes;
  std::mt19937 random(5);
  // The stars are the last part of the file at 15 bytes each, so the final 45000 bytes are
  // overwritten, while the header and the index stay whole and open still succeeds.
  for (std::size_t i = r.bytes.size() - 3000 * 15; i < scrambled.size(); ++i) scrambled[i] = static_cast<char>(random());
  std::string problem;
  const auto catalogue = Tycho2Catalogue::open(scrambled, problem);
  ASSERT_TRUE(catalogue) << problem;
  std::vector<sky::RegionStar> all;
  catalogue->starsInCap({0, 0, 4}, INFINITY, all);
  for (const sky::RegionStar& s : all) {
    // Comparisons with NaN are false, so these conditions also refuse a figure that is not a
    // number.
    ASSERT_TRUE(s.raJ2000Deg >= 0 && s.raJ2000Deg < 360 && std::fabs(s.decJ2000Deg) <= 90);
    ASSERT_TRUE(std::fabs(s.vMag) <= 33 && std::fabs(s.pmRaCosDecMasYr) <= 32768);
  }
}

std::string gzipped(std::string_view text) {
  z_stream s{};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
  // format.
  EXPECT_EQ(deflateInit2(&s, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // The bound is asked for after deflateInit2, as it depends on those settings. With that much
  // room one call with Z_FINISH can take all the input and return Z_STREAM_END.
  std::string out(deflateBound(&s, text.size()) + 32, '\0');
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  s.avail_in = static_cast<uInt>(text.size());
  s.next_out = reinterpret_cast<Bytef*>(out.data());
  s.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
  // The buffer was sized for the worst case and is cut to the bytes written; left as it was, the
  // spare zeros would follow the gzip member as trailing data.
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

TEST(Gzip, WholeInMembersTruncatedAndTooLarge) {
  const std::string text = std::string(made::kFirstRecords[0]) + "\n" + made::kFirstRecords[1] + "\n";
  const std::string gz = gzipped(text);
  EXPECT_TRUE(looksGzipped(gz));
  EXPECT_FALSE(looksGzipped(text));
  std::string content, problem;
  ASSERT_TRUE(gunzip(gz, 1000, content, problem)) << problem;
  EXPECT_EQ(content, text);
  // Two gzip members one after the other are valid gzip data and must come out as one joined text.
  ASSERT_TRUE(gunzip(gz + gzipped("more\n"), 1000, content, problem)) << problem;
  EXPECT_EQ(content, text + "more\n");
  // The last 8 bytes of a member are its checksum and length. Cutting 5 leaves the compressed data
  // complete, yet the result must be refused and content left empty rather than holding the text.
  EXPECT_FALSE(gunzip(gz.substr(0, gz.size() - 5), 1000, content, problem));
  EXPECT_EQ(problem, "truncated gzip data");
  EXPECT_TRUE(content.empty());
  // The text is two records of 206 bytes with their line ends, 414 in all, so it fits a limit of
  // 1000 but not one of 100.
  EXPECT_FALSE(gunzip(gz, 100, content, problem));
  EXPECT_EQ(problem, "more than 100 bytes inflated");
  EXPECT_FALSE(gunzip(text, 1000, content, problem));
  // rfind from position 0 tests only the beginning of the message; what follows the colon is left
  // open.
  EXPECT_EQ(problem.rfind("not gzip data: ", 0), 0u) << problem;
  // Bytes after a complete member that do not begin another one make the whole input fail.
  EXPECT_FALSE(gunzip(gz + "junk", 1000, content, problem));
}

}  // namespace

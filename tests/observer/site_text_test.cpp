/*
 * Pins down how parseSiteText sorts a text into one of three results: a Site in radians and
 * metres, an ObservatoryCode, or a SiteTextError with its exact message. Each test walks a table
 * and asks std::get_if for the expected alternative. A null pointer there ends the whole test
 * before it is read through, so later rows of that table go unchecked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "observer/site.h"

namespace cometpos {
namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;

struct GoodSite {
  const char* text;
  // North and east are positive, so 155.47w is expected as -155.47; a text without a height
  // expects 0 m.
  double latitudeDeg, longitudeDeg, heightM;
};

TEST(SiteText, ReadsCoordinates) {
  const GoodSite cases[] = {
      {"48.21N,16.37E,200", 48.21, 16.37, 200.0},
      {"33.93S,18.42E", -33.93, 18.42, 0.0},
      {" -33.93 , 18.42 ", -33.93, 18.42, 0.0},
      {"51.5,-0.12,35.5", 51.5, -0.12, 35.5},
      {"19.82n,155.47w,4205", 19.82, -155.47, 4205.0},
      {"+0,359.5", 0.0, -0.5, 0.0},  // east longitudes above 180 are west
      {"-90,180,-400", -90.0, 180.0, -400.0},
      {"90,-180,1e4", 90.0, -180.0, 10000.0},
  };
  for (const auto& c : cases) {
    const auto parsed = parseSiteText(c.text);
    const Site* site = std::get_if<Site>(&parsed);
    ASSERT_NE(site, nullptr) << c.text;
    // Doubles near pi lie 4.4e-16 apart, so 1e-15 leaves room for about two roundings in the
    // conversion from degrees.
    EXPECT_NEAR(site->latitudeRad, c.latitudeDeg * kDegree, 1e-15) << c.text;
    EXPECT_NEAR(site->longitudeEastRad, c.longitudeDeg * kDegree, 1e-15) << c.text;
    EXPECT_EQ(site->heightM, c.heightM) << c.text;
  }
}

TEST(SiteText, ThreeCharactersAreAnObservatoryCode) {
  for (const char* text : {"568", "G96", " x05 "}) {
    const auto parsed = parseSiteText(text);
    const auto* code = std::get_if<ObservatoryCode>(&parsed);
    ASSERT_NE(code, nullptr) << text;
    // The five characters of " x05 " count as three once the blanks around them are dropped.
    EXPECT_EQ(code->code.size(), 3u);
  }
  EXPECT_EQ(std::get<ObservatoryCode>(parseSiteText(" x05 ")).code, "X05");
}

struct BadSite {
  // Owns its characters, since the 201-character text is a temporary that a plain pointer would
  // outlive.
  std::string text;
  const char* error;
};

TEST(SiteText, RefusesWhatIsNotASite) {
  // Some rows also fix which complaint wins: "-91S" is out of range too, yet the clash of sign and
  // letter is reported. The escape byte in "4\x1b[2" must come back as a question mark in the
  // message.
  const BadSite cases[] = {
      {"", "site: empty text"},
      {"   ", "site: empty text"},
      {"G9", "site \"G9\" is neither LAT,LON[,HEIGHT] nor a three-character observatory code"},
      {"48.2", "site \"48.2\" is neither LAT,LON[,HEIGHT] nor a three-character observatory code"},
      {"1,2,3,4", "site \"1,2,3,4\" is neither LAT,LON[,HEIGHT] nor a three-character observatory code"},
      {"90.001,0", "site latitude beyond ±90°"},
      {"-91S,0", "site latitude \"-91S\" has both a sign and N/S"},
      {"48E,16", "site latitude \"48E\" takes N or S"},
      {"48N,16N", "site longitude \"16N\" takes E or W"},
      {"48,-180.5", "site longitude outside -180°..360°"},
      {"48,360.01", "site longitude outside -180°..360°"},
      {"nan,0", "site latitude \"nan\" is not a number"},
      {"0,inf", "site longitude \"inf\" is not a number"},
      {"0x10,0", "site latitude \"0x10\" is not a number"},
      {",16", "site latitude \"\" is not a number"},
      {"1.2.3,4", "site latitude \"1.2.3\" is not a number"},
      {"48,16,-501", "site height outside -500 m .. 10000 m"},
      {"48,16,1e9", "site height outside -500 m .. 10000 m"},
      {"48,16,200m", "site height \"200m\" is not a number of metres"},
      {"48,16,1e999", "site height \"1e999\" is not a number of metres"},
      {std::string("4\x1b[2,16"), "site latitude \"4?[2\" is not a number"},
      {std::string(201, '1'), "site: text longer than 200 characters"},
  };
  for (const auto& c : cases) {
    const auto parsed = parseSiteText(c.text);
    const auto* error = std::get_if<SiteTextError>(&parsed);
    ASSERT_NE(error, nullptr) << c.text;
    EXPECT_EQ(error->message, c.error) << c.text;
  }
}

}  // namespace
}  // namespace cometpos

// The provenance lines' words of a site: its code and name made printable
// (they come from the observatory codes' file), the coordinates' signs as
// letters, and no code or name for a site typed as coordinates.
#include <gtest/gtest.h>

#include <string>

#include "provenance/provenance.h"
#include "tests/observer/site_at.h"

namespace cometpos {
namespace {

TEST(Provenance, SiteWords) {
  Site named = testing::siteAt(-33.9249, -70.7394, 2206.4);
  named.code = "8\x1b[";
  named.name = "Cerro\x07 \xe2\x80\xae" "Tololo\r\n";
  struct Case {
    Site site;
    std::string text;
  };
  const Case cases[] = {
      {testing::siteAt(48.21, 16.37, 200.0), "48.21000\u00B0 N, 16.37000\u00B0 E, 200 m (WGS84)"},
      {named, "8?[ Cerro? ?Tololo??, 33.92490\u00B0 S, 70.73940\u00B0 W, 2206 m (WGS84)"},
  };
  for (const Case& c : cases) EXPECT_EQ(siteHeaderText(c.site), c.text);
}

}  // namespace
}  // namespace cometpos

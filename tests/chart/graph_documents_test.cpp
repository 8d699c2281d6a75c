// Every byte of a small night's altitudes and of a few nights
// (night_documents.h) as committed. When a change to the pictures is
// meant, the documents written beside the test (the message names them)
// replace the files in tests/data.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <utility>

#include "chart/night_plot.h"
#include "chart/nights_graph.h"
#include "night_documents.h"
#include "tests/test_files.h"

namespace cometpos::chart {
namespace {

TEST(Pictures, SmallNightAndNightsAreTheCommittedDocuments) {
  const std::pair<const char*, std::string> cases[] = {{"night_small.svg", nightPlotSvg(samples::smallNight())},
                                                       {"nights_small.svg", nightsGraphSvg(samples::smallNights())}};
  for (const auto& [name, written] : cases) {
    const std::string committed = cometpos::testing::readFile(std::string(COMETPOS_TEST_DATA "/") + name);
    if (written == committed) continue;
    const auto differ = std::mismatch(written.begin(), written.end(), committed.begin(), committed.end());
    const std::string actual = std::string(COMETPOS_TEST_OUTPUT "/") + name;
    std::ofstream(actual, std::ios::binary) << written;
    ADD_FAILURE() << name << " differs from byte " << (differ.first - written.begin()) << " (" << written.size()
                  << " bytes written, " << committed.size() << " committed); written to " << actual;
  }
}

}  // namespace
}  // namespace cometpos::chart

// Every byte of a small night's altitudes and of a few nights
// (night_documents.h) as committed. When a change to the pictures is
// meant, the documents written beside the test (the message names them)
// replace the files in tests/data.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "chart/night_plot.h"
#include "chart/nights_graph.h"
#include "committed_documents.h"
#include "night_documents.h"

namespace cometpos::chart {
namespace {

TEST(Pictures, SmallNightAndNightsAreTheCommittedDocuments) {
  const std::pair<const char*, std::string> cases[] = {{"night_small.svg", nightPlotSvg(samples::smallNight())},
                                                       {"nights_small.svg", nightsGraphSvg(samples::smallNights())}};
  for (const auto& [name, written] : cases) {
    cometpos::testing::expectCommittedDocument(COMETPOS_TEST_DATA, COMETPOS_TEST_OUTPUT, name, written);
  }
}

}  // namespace
}  // namespace cometpos::chart

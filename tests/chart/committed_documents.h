// A picture against its committed document in tests/data, byte for byte.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "tests/test_files.h"

namespace cometpos::testing {

// A failure when `written` differs from tests/data/NAME (dataFolder), the
// written document then left in outputFolder under the same name to take
// its place when the change is meant.
inline void expectCommittedDocument(const std::string& dataFolder, const std::string& outputFolder,
                                    const std::string& name, const std::string& written) {
  const std::string committed = readFile(dataFolder + "/" + name);
  if (written == committed) return;
  const auto differ = std::mismatch(written.begin(), written.end(), committed.begin(), committed.end());
  const std::string actual = outputFolder + "/" + name;
  std::ofstream(actual, std::ios::binary) << written;
  ADD_FAILURE() << name << " differs from byte " << (differ.first - written.begin()) << " (" << written.size()
                << " bytes written, " << committed.size() << " committed); written to " << actual;
}

}  // namespace cometpos::testing

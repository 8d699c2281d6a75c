// Files of the tests' data, read whole.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace cometpos::testing {

inline std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace cometpos::testing

// The records of a CSV text as the tests read the program's CSV back: the
// header line left out, each line's fields split at the commas (the
// program's numbers and plain names hold none), CR LF or LF line ends.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace cometpos::testing {

inline std::vector<std::vector<std::string>> csvRecords(const std::string& csv) {
  std::vector<std::vector<std::string>> records;
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> fields;
    std::istringstream record(line);
    for (std::string field; std::getline(record, field, ',');) fields.push_back(field);
    if (!line.empty() && line.back() == ',') fields.emplace_back();
    records.push_back(fields);
  }
  return records;
}

}  // namespace cometpos::testing

// libFuzzer target: arbitrary bytes as a command line (arguments split at NUL
// bytes). Reading it must end in one of its outcomes: a usage error with a
// message, or options that hold together.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "table/ephemeris.h"
#include "cli/options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> words{"cometpos"};
  std::string word;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      words.push_back(word);
      word.clear();
    } else {
      word += static_cast<char>(data[i]);
    }
  }
  words.push_back(word);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const cometpos::ParsedArguments parsed =
      cometpos::parseArguments(static_cast<int>(words.size()), argv.data());
  using Action = cometpos::ParsedArguments::Action;
  const cometpos::RunOptions& o = parsed.options;
  bool sound = true;
  if (parsed.action == Action::Usage) sound = !parsed.error.empty() && parsed.error.find('\n') == std::string::npos;
  if (parsed.action == Action::Run && o.table) {
    sound = o.comet && o.step > 0 && o.from <= o.to &&
            cometpos::ephemerisRows({o.from, o.to, o.step}) <= cometpos::kMaxEphemerisRows;
  }
  if (parsed.action == Action::Run && o.comet) sound = sound && o.equinox2000 && o.solveHyperbolas;
  if (!sound) {
    std::fprintf(stderr, "unsound options\n");
    std::abort();
  }
  return 0;
}

// libFuzzer target: arbitrary bytes as a command line (arguments split at NUL
// bytes). Reading it must end in one of its outcomes: a usage error with a
// message, or options that hold together.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>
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
  const cometpos::Command command =
      cometpos::parseArguments(static_cast<int>(words.size()), argv.data());
  bool sound = true;
  if (const auto* usage = std::get_if<cometpos::UsageError>(&command)) {
    sound = !usage->message.empty() && usage->message.find('\n') == std::string::npos;
  }
  if (const auto* table = std::get_if<cometpos::TableCommand>(&command)) {
    const cometpos::EphemerisRange& range = table->range;
    sound = !table->comet.name.empty() && range.step > 0 && range.from <= range.to &&
            cometpos::ephemerisRows(range) <= cometpos::kMaxEphemerisRows;
    const cometpos::PictureSettings& pictures = table->pictures;
    if (!pictures.chartFile.empty() || !pictures.plotFile.empty()) {
      sound = sound && pictures.chartFile != pictures.plotFile &&
              cometpos::ephemerisRows(range) <= cometpos::kMaxPictureRows &&
              pictures.limitingMag >= -2 && pictures.limitingMag <= 6.5 &&
              (!pictures.fieldDeg || (*pictures.fieldDeg >= 10 && *pictures.fieldDeg <= 120));
    }
  }
  if (const auto* dialogue = std::get_if<cometpos::DialogueCommand>(&command); dialogue && dialogue->comet) {
    sound = dialogue->typedEquinox == cometpos::Equinox::J2000 &&
            dialogue->hyperbolas == cometpos::HyperbolaPolicy::Solve;
  }
  if (!sound) {
    std::fprintf(stderr, "unsound options\n");
    std::abort();
  }
  return 0;
}

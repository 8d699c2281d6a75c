// libFuzzer target: arbitrary bytes as a command line (arguments split at NUL
// bytes). Reading it must end in one of its outcomes: a usage error with a
// message, or options that hold together (a table's chosen columns its own,
// local dates only with a site), the clock read once at most. Each
// word is also read as a date and as a step: what is taken is finite, a step
// positive, a date one the calendar writes back to the second it was read as.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "calendar/civil_date.h"
#include "calendar/date_text.h"
#include "cli/options.h"
#include "cli/step_text.h"
#include "requests/table_request.h"
#include "table/table_columns.h"

namespace {

void unsound(const char* what) {
  std::fprintf(stderr, "unsound: %s\n", what);
  std::abort();
}

}  // namespace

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
  const cometpos::ClockReading clock{{{cometpos::kDayZeroJd, 9861.25}, {cometpos::kDayZeroJd, 9861.25}}, 9861};
  for (const std::string& w : words) {
    if (const std::optional<double> step = cometpos::parseStepText(w)) {
      if (!(*step > 0.0) || !std::isfinite(*step)) unsound("step");
    }
    if (const std::optional<double> date = cometpos::parseDateText(w, clock)) {
      if (!std::isfinite(*date)) unsound("date");
      char text[32];
      const std::string written(text, cometpos::formatIsoSecond(*date, 'T', text));
      const std::optional<double> back = cometpos::parseDateText(written, clock);
      if (!back || std::fabs(*back - *date) > 1e-3 / 86400) unsound("date written back");
    }
  }
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  int clockReads = 0;
  const cometpos::Command command = cometpos::parseArguments(
      static_cast<int>(words.size()), argv.data(),
      cometpos::ClockSource([&](bool, std::string&) -> std::optional<cometpos::ClockReading> {
        ++clockReads;
        return clock;
      }),
      nullptr,
      // A zone an hour east of UT.
      [](cometpos::LocalDays local, const cometpos::TimeZoneName&, std::string&) -> std::optional<cometpos::UtDays> {
        return cometpos::UtDays(local.days - 1.0 / 24.0);
      });
  if (clockReads > 2) unsound("clock read more than twice");  // the instant, then with the zone
  if (const auto* usage = std::get_if<cometpos::UsageError>(&command)) {
    if (usage->message.empty() || usage->message.find('\n') != std::string::npos) unsound("message");
  }
  if (const auto* table = std::get_if<cometpos::TableCommand>(&command)) {
    const cometpos::EphemerisRange& r = table->range;
    if (!(r.step > 0) || !(r.from <= r.to) || cometpos::ephemerisRows(r) > cometpos::kMaxEphemerisRows) {
      unsound("table");
    }
    if (table->localTime && !table->site) unsound("local dates without a site");
    if (table->columns) {
      for (const std::size_t column : *table->columns) {
        if (column >= cometpos::kTableColumnCount ||
            (cometpos::kTableColumns[column].siteOnly && !table->site)) {
          unsound("columns");
        }
      }
    }
    const cometpos::PictureSettings& pictures = table->pictures;
    if ((!pictures.chartFile.empty() || !pictures.plotFile.empty()) &&
        (pictures.chartFile == pictures.plotFile || cometpos::ephemerisRows(r) > cometpos::kMaxPictureRows ||
         (pictures.starMag && !(*pictures.starMag >= -2 && *pictures.starMag <= 12)) ||
         (pictures.dsoMag && !(*pictures.dsoMag >= -2 && *pictures.dsoMag <= 15)) ||
         (pictures.fov && !(pictures.fov->widthArcmin >= 1 && pictures.fov->widthArcmin <= 1800 &&
                            pictures.fov->heightArcmin >= 1 && pictures.fov->heightArcmin <= 1800)) ||
         (pictures.fieldDeg && !(*pictures.fieldDeg >= 0.5 && *pictures.fieldDeg <= 120)))) {
      unsound("pictures");
    }
    if (table->approaches && (!(table->approaches->withinArcmin >= 0.1 && table->approaches->withinArcmin <= 600) ||
                              table->engine == cometpos::TableEngine::Classic || table->visible ||
                              cometpos::ephemerisRows(r) > cometpos::kMaxApproachRows)) {
      unsound("approaches");
    }
  }
  if (const auto* dialogue = std::get_if<cometpos::DialogueCommand>(&command)) {
    if (dialogue->comet && (dialogue->typedEquinox != cometpos::Equinox::J2000 ||
                            dialogue->hyperbolas != cometpos::HyperbolaPolicy::Solve)) {
      unsound("dialogue");
    }
  }
  return 0;
}

// The progress of a long command on standard error when it is a terminal:
// one line, rewritten in place, once the work has taken more than about two
// seconds, and wiped when the work is done.
#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>

#include "text/channel.h"
#include "text/progress.h"

namespace cometpos {

class ProgressLine {
public:
  // Draws on `terminal` (nullptr: never draws) the work counted in `units`
  // ("comets", "rows"; empty: the share done alone), from the first report
  // after `quiet` and then at most every `every`.
  explicit ProgressLine(std::ostream* terminal, std::string units,
                        std::chrono::steady_clock::duration quiet = std::chrono::seconds(2),
                        std::chrono::steady_clock::duration every = std::chrono::milliseconds(250));
  ~ProgressLine();  // wipes the line when one was drawn
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // The Progress that draws here (it refers to this object).
  Progress progress();

  // A channel to flush before one that shares the terminal (its
  // flushedFirst): it wipes the line, drawn again at the next report, so that
  // what the other writes begins on a clean line. Nullptr when nothing draws.
  Channel* wipedFirst() { return terminal_ ? &wipe_ : nullptr; }

  // The line for done of total: "cometpos: 37% done (1480 of 4000 comets)",
  // without units "cometpos: 37% done".
  static std::string text(std::uint64_t done, std::uint64_t total, const std::string& units);

private:
  void report(std::uint64_t done, std::uint64_t total);
  std::ostream* terminal_;
  std::string units_;
  std::chrono::steady_clock::time_point start_, next_;
  std::chrono::steady_clock::duration every_;
  std::size_t drawn_ = 0;  // the length of the line on the terminal; 0: none
  Channel wipe_;           // standard error, holding the wipe while a line is drawn
};

// Standard error when it is a terminal, else nullptr: where a ProgressLine
// of the process draws.
std::ostream* progressTerminal();

}  // namespace cometpos

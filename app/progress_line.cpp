/*
 * Keeps one progress line on a terminal by redrawing it over itself. Each report leaves the blanks
 * that would erase the line pending in the wipe channel; once another channel has flushed them,
 * the empty `pending` tells the next report that it starts on a clean line.
 */
#include "app/progress_line.h"

#include <iostream>

#include <unistd.h>

namespace cometpos {

ProgressLine::ProgressLine(std::ostream* terminal, std::string units, std::chrono::steady_clock::duration quiet,
                           std::chrono::steady_clock::duration every)
    : terminal_(terminal),
      units_(std::move(units)),
      start_(std::chrono::steady_clock::now()),
      next_(start_ + quiet),
      every_(every) {
  wipe_.fd = STDERR_FILENO;
}

ProgressLine::~ProgressLine() {
  // Without a terminal nothing is ever drawn, so this also guards the null pointer.
  if (drawn_ == 0 || wipe_.pending.empty()) return;
  *terminal_ << wipe_.pending << std::flush;
}

Progress ProgressLine::progress() {
  if (!terminal_) return {};
  return [this](std::uint64_t done, std::uint64_t total) { report(done, total); };
}

std::string ProgressLine::text(std::uint64_t done, std::uint64_t total, const std::string& units) {
  // Truncated, so 1999 of 2000 is still 99%.
  const std::uint64_t percent = total == 0 ? 100 : done >= total ? 100 : done * 100 / total;
  const std::string line = "cometpos: " + std::to_string(percent) + "% done";
  if (units.empty()) return line;
  return line + " (" + std::to_string(done) + " of " + std::to_string(total) + " " + units + ")";
}

void ProgressLine::report(std::uint64_t done, std::uint64_t total) {
  const auto now = std::chrono::steady_clock::now();
  if (now < next_) return;
  next_ = now + every_;
  if (wipe_.pending.empty()) drawn_ = 0;  // wiped by the channel that shares the terminal
  const std::string line = text(done, total, units_);
  *terminal_ << '\r' << line;
  // Blanks cover the tail of a longer line, and the second writing puts the cursor back after the
  // text.
  if (line.size() < drawn_) *terminal_ << std::string(drawn_ - line.size(), ' ') << '\r' << line;
  *terminal_ << std::flush;
  drawn_ = std::max(drawn_, line.size());
  wipe_.pending = '\r' + std::string(drawn_, ' ') + '\r';
}

std::ostream* progressTerminal() { return ::isatty(STDERR_FILENO) == 1 ? &std::cerr : nullptr; }

}  // namespace cometpos

// How far a long computation has got, handed to its caller as it goes: the
// libraries count their work, the program's edge (app/) decides whether and
// how to show it.
#pragma once

#include <cstdint>
#include <functional>

namespace cometpos {

// Called now and then with the units of work done and the whole (comets,
// rows, nights: the caller's count, done <= total); empty: nobody asks.
using Progress = std::function<void(std::uint64_t done, std::uint64_t total)>;

// Tells `progress`, when there is one, that `done` of `total` are done.
inline void reportProgress(const Progress& progress, std::uint64_t done, std::uint64_t total) {
  if (progress) progress(done, total);
}

}  // namespace cometpos

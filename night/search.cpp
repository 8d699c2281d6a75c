/*
 * Turns a level's crossings into stretches of time and cuts two sets of stretches down to their
 * common part, each in one pass that relies on time order.
 */
#include "night/search.h"

#include <algorithm>

namespace cometpos::night {

std::vector<Interval> intervalsAbove(bool aboveAtFrom, const std::vector<Crossing>& crossings, double from,
                                     double to) {
  std::vector<Interval> intervals;
  bool above = aboveAtFrom;
  double start = from;
  for (const Crossing& c : crossings) {
    if (c.rising && !above) {
      start = c.time;
      above = true;
    } else if (!c.rising && above) {
      if (c.time > start) intervals.push_back({UtDays(start), UtDays(c.time)});
      above = false;
    }
  }
  if (above && to > start) intervals.push_back({UtDays(start), UtDays(to)});
  return intervals;
}

std::vector<Interval> intersect(const std::vector<Interval>& a, const std::vector<Interval>& b) {
  std::vector<Interval> both;
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const UtDays start = std::max(a[i].start, b[j].start), end = std::min(a[i].end, b[j].end);
    if (end > start) both.push_back({start, end});
    // The stretch ending first can meet nothing later in the other list, so only it is passed;
    // touching stretches give no overlap.
    if (a[i].end < b[j].end) {
      ++i;
    } else {
      ++j;
    }
  }
  return both;
}

}  // namespace cometpos::night

// libFuzzer target: arbitrary bytes as Tycho-2 catalogue text (each line a
// record, then the whole as one file reduced and read back), as a reduced
// file, and as gzip data. Each record is a star within its bounds or one
// line saying why not; a reduction that succeeds opens; a reduced file opens
// or says why not, and its stars are places of the sky.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tycho/gzip_text.h"
#include "tycho/tycho2_record.h"
#include "tycho/tycho2_reduced.h"

namespace {

bool oneLine(const std::string& message) { return !message.empty() && message.find('\n') == std::string::npos; }

bool starsSound(const cometpos::tycho::Tycho2Catalogue& catalogue) {
  std::vector<cometpos::sky::RegionStar> stars;
  catalogue.starsInCap({0.3, 0.1, 0.5}, 12, stars);
  catalogue.starsInCap({0, 0, 4}, INFINITY, stars);
  for (const auto& s : stars) {
    if (!(s.raJ2000Deg >= 0 && s.raJ2000Deg < 360 && std::fabs(s.decJ2000Deg) <= 90 && std::isfinite(s.vMag)))
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace cometpos::tycho;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  bool sound = true;
  for (std::string_view rest = text; !rest.empty();) {
    const std::size_t end = rest.find('\n');
    std::string problem;
    const auto star = readTycho2Record(rest.substr(0, end), problem);
    if (star) {
      sound = sound && star->raJ2000Deg >= 0 && star->raJ2000Deg < 360 && std::fabs(star->decJ2000Deg) <= 90 &&
              std::fabs(star->vMag) <= 22 && std::fabs(star->pmRaCosDecMasYr) < 1e5 && star->tyc1 >= 1 &&
              star->hip >= 0;
    } else {
      sound = sound && oneLine(problem);
    }
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }

  Tycho2Reduction reduction;
  std::string problem;
  if (reduction.addFile(text, problem)) {
    const std::string bytes = reduction.bytes();
    const auto catalogue = Tycho2Catalogue::open(bytes, problem);
    sound = sound && catalogue && catalogue->starCount() == reduction.records() - reduction.leftOut() &&
            starsSound(*catalogue);
  } else {
    sound = sound && oneLine(problem);
  }

  if (const auto catalogue = Tycho2Catalogue::open(text, problem)) {
    sound = sound && starsSound(*catalogue);
  } else {
    sound = sound && oneLine(problem);
  }

  std::string content;
  if (!gunzip(text, 1u << 20, content, problem)) sound = sound && oneLine(problem) && content.empty();
  if (!sound) std::abort();
  return 0;
}

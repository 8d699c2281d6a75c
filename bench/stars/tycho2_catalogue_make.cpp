// Writes a catalogue of the real one's size in its layout (2,539,913
// records in tyc2.dat.00.gz ... tyc2.dat.19.gz) into a folder, for timing
// --update stars and the charts on its reduced file without the download:
//   cometpos_tycho2_make FOLDER
// The stars: a fifth in a band of 20 degrees along the galactic equator
// (as a crowded Milky Way field has them), the rest over the whole sky
// (tests/tycho/tycho2_maker.h).
#include <zlib.h>

#include <cstdio>
#include <string>

#include "tests/tycho/tycho2_maker.h"
#include "tycho/tycho2_record.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: cometpos_tycho2_make FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  // The patch: a cap of 40 degrees about the galactic centre's direction (RA 266.4, Dec -28.9).
  const auto stars = cometpos::made::madeCatalogue(cometpos::tycho::kTycho2StarCount, 266.4, -28.9, 40, 0.2, 1);
  for (int n = 0; n < 20; ++n) {
    const std::string name = folder + "/tyc2.dat." + (n < 10 ? "0" : "") + std::to_string(n) + ".gz";
    gzFile file = gzopen(name.c_str(), "wb1");
    if (file == nullptr) {
      std::perror(name.c_str());
      return 1;
    }
    const std::size_t first = stars.size() * static_cast<std::size_t>(n) / 20;
    const std::size_t last = stars.size() * static_cast<std::size_t>(n + 1) / 20;
    for (std::size_t i = first; i < last; ++i) {
      const std::string line = cometpos::made::tycho2Line(stars[i]) + "\n";
      gzwrite(file, line.data(), static_cast<unsigned>(line.size()));
    }
    if (gzclose(file) != Z_OK) {
      std::fprintf(stderr, "%s: cannot write\n", name.c_str());
      return 1;
    }
  }
  return 0;
}

// Writes earth_table.cpp: every segment of precise/earth_table.h's years,
// fitted to eraEpv00 by fitEarthSegment, as hexadecimal literals (exact).
//   earth_table_generator OUTPUT
#include <cstdio>

#include "precise/earth_table.h"

int main(int argc, char** argv) {
  using namespace cometpos::precise;
  if (argc != 2) {
    std::fprintf(stderr, "usage: earth_table_generator OUTPUT\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out, "// Written by earth_table_generator at build time: do not edit.\n"
                    "#include \"precise/earth_table.h\"\n\n"
                    "namespace cometpos::precise {\n\n"
                    "const double kEarthTable[kEarthTableSegments][kEarthTerms][6] = {\n");
  for (long s = 0; s < kEarthTableSegments; ++s) {
    double positions[kEarthTerms][6];
    fitEarthSegment(kEarthTableFirstIndex + s, positions);
    std::fprintf(out, "{\n");
    for (int j = 0; j < kEarthTerms; ++j) {
      std::fprintf(out, "{%a,%a,%a,%a,%a,%a},\n", positions[j][0], positions[j][1], positions[j][2], positions[j][3],
                   positions[j][4], positions[j][5]);
    }
    std::fprintf(out, "},\n");
  }
  std::fprintf(out, "};\n\n}  // namespace cometpos::precise\n");
  if (std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}

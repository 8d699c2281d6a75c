#pragma once
// The raw tables of the telescopic catalogues, as skydata/generator writes
// them (the build folder's telescopic_tables.cpp) and skydata/
// telescopic_catalogue.cpp reads them. Internal to skydata/: the rest of the
// program uses skydata/telescopic_catalogue.h.
//
// The stars and the objects are stored by the region index of
// skydata/region_index.h (zoneFirstCell() is its layout, as the generator
// wrote it): in cell order, the brightest first within a cell.
#include <cstdint>
#include <span>
#include <string_view>

namespace cometpos::sky::tables {

// region_index::kZoneCount + 1 entries; the last is the number of cells.
std::span<const std::uint32_t> zoneFirstCell();

// The Hipparcos stars, one entry per star in each array (structure of arrays:
// the magnitudes a cut scans lie together).
std::span<const std::uint32_t> starCellStart();  // cells + 1 entries
std::span<const std::int32_t> starRaE4();        // RA J2000, 1e-4 deg, [0, 3600000)
std::span<const std::int32_t> starDecE4();       // Dec J2000, 1e-4 deg, [-900000, 900000]
std::span<const std::int32_t> starHip();         // Hipparcos number
std::span<const std::int16_t> starMagE2();       // V, 0.01 mag

// The data's type codes, in the order of DsoType (telescopic_catalogue.h).
inline constexpr std::string_view kDsoTypeCodes[] = {"g",  "s",  "s0", "e",  "i",  "sd",  "gg", "oc",
                                                     "gc", "pn", "bn", "en", "rn", "sfr", "dn", "snr"};

// A deep-sky object. Its designation is text[text, text + designationLength);
// its catalogue identifier follows it (idLength bytes), or is the designation
// itself when idLength is 0.
struct PackedDso {
  std::uint32_t text;
  std::uint8_t designationLength;
  std::uint8_t idLength;
  std::uint8_t type;          // a DsoType
  std::uint8_t hasMagnitude;  // 0 or 1
  float magnitude;            // when hasMagnitude
  float majorArcmin;          // 0 when not given
  float minorArcmin;          // 0 when not given
  std::int32_t raE6;          // RA J2000, 1e-6 deg, [0, 360000000)
  std::int32_t decE6;         // Dec J2000, 1e-6 deg
};

std::span<const std::uint32_t> dsoCellStart();  // cells + 1 entries
std::span<const PackedDso> dsos();              // with a magnitude first, brightest first; then without
std::string_view dsoText();

}  // namespace cometpos::sky::tables

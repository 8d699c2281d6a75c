// One record of the Tycho-2 main catalogue (Høg et al. 2000, CDS I/259,
// files tyc2.dat.00 ... tyc2.dat.19), read by the byte columns of the
// catalogue's ReadMe: 206 bytes, fields separated by '|'.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cometpos::tycho {

// The length of a record without its line end.
inline constexpr std::size_t kTycho2RecordBytes = 206;

// The stars of the whole catalogue (its ReadMe).
inline constexpr std::size_t kTycho2StarCount = 2539913;

// What the chart needs of a record.
struct Tycho2Star {
  int tyc1;                  // GSC region, 1 ... 9537
  int tyc2;                  // running number within the region, 1 ... 12121
  int tyc3;                  // component, 1 ... 4
  double raJ2000Deg;         // ICRS, degrees, [0, 360): the mean position (epoch J2000.0), or for a
  double decJ2000Deg;        // record flagged X the observed one (epoch 1990 + EpRA-1990), degrees
  double pmRaCosDecMasYr;    // mas/yr; 0 for a record flagged X (none given)
  double pmDecMasYr;         // mas/yr; 0 for a record flagged X
  double vMag;               // Johnson V: VT - 0.090 (BT - VT) (the ReadMe's note); VT alone when BT is
                             // blank, BT alone when VT is
  int hip;                   // Hipparcos number, 0 when blank
};

// The star of one record (`line` without its line end; a trailing '\r' is
// allowed), or nothing and in `problem` one line saying why not ("byte 29:
// no number", "no magnitude"). Every field the star needs is checked: its
// columns, the separators around it, its number (digits, one point, a sign;
// no exponent, no "nan") and its range. The fields it does not need are not
// read, but the record must be 206 bytes with its 31 separators in place.
std::optional<Tycho2Star> readTycho2Record(std::string_view line, std::string& problem);

}  // namespace cometpos::tycho

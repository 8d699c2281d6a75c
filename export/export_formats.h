// A comet's elements written for other programs: the Minor Planet Center's
// one-line layout (which the program reads), XEphem's database line (which
// XEphem and PyEphem's readdb read), a section of Stellarium's Solar System
// file ssystem_minor.ini, and CSV. Text only: what the elements are and
// where they came from is the caller's (export/osculating_export.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "precise/orbit.h"
#include "requests/export_request.h"
#include "timescale/instant.h"

namespace cometpos {

// A comet as the formats write it.
struct ExportedComet {
  std::string packed;     // the packed designation without blanks ("0012P", "0073Pb", "CK23A030")
  std::string name;       // designation and name, printable ("12P/Pons-Brooks")
  std::string reference;  // where the source's orbit was published ("MPEC 2024-R10"), printable
  std::optional<double> absoluteMagnitude;  // H; none when the source gives none
  std::optional<double> slope;              // n of 2.5 n log10 r
  // The elements: heliocentric, angles of the ecliptic and equinox J2000.0.
  precise::EclipticJ2000Elements elements;
  std::optional<TwoPartJd> epochTt;  // their osculation epoch, 0h TT; none: the source gives none
  std::string section;  // Stellarium's section name, unique in its file; empty: stellariumSection(name)
};

// What a file's head says, as comment lines where the format has them.
struct ExportHeading {
  std::string sourceFile;  // the element file read, printable
  std::string motion;      // how the elements were had ("osculating elements integrated under the planets ...")
  std::optional<TwoPartJd> epochTt;  // the export's epoch, 0h TT (none: each comet's own)
};

// The head of a file in the format: comment lines ('#') of XEphem and
// Stellarium, the header row of CSV (CR LF); empty for the MPC's layout,
// which has no comment line (a reader would take one for a malformed line).
std::string exportHead(ExportFormat format, const ExportHeading& heading);

// The comet's record in the format, with its line end: LF, or CR LF for
// CSV. Nothing when the layout cannot hold it, and the reason in `why`:
// the MPC's fixed columns hold a perihelion of the years -999 to 9999, q
// from 1e-4 to 1000 AU and e up to 1000 (what the program reads back). `epochOfMeanAnomaly` is the TT date
// XEphem's ellipse counts its mean anomaly from when the elements give no
// epoch.
//
// mpc: the layout as the MPC writes it: perihelion day to 1e-4 (8.6 s), q and
// e to 1e-6, the angles to 1e-4 degree, the epoch YYYYMMDD, H and n to 0.1,
// the name cut to its 56 columns.
// xephem: "e" for an ellipse (a, the daily motion n and the mean anomaly at
// the epoch, as XEphem wants it), "h" for a hyperbola, "p" only for e = 1
// exactly, each with the magnitude model g H, k n (m = H + 5 log10 delta +
// 2.5 n log10 r, the program's m1) when the source gives H and n; equinox
// 2000; angles to 1e-7 degree, q and a to 1e-10 AU, e to 1e-10, dates to
// 1e-8 day. Commas and '|' of the name, which separate fields and names
// there, become blanks.
// stellarium: the keys and units its Solar System editor writes for a comet
// (type comet, coord_func comet_orbit, orbit_TimeAtPericenter and
// orbit_Epoch as Julian dates (TDB, which TT is within 2 ms), distances AU,
// angles degrees, absolute_magnitude H and slope_parameter n), its section
// named by `section`.
// csv: designation, name, epoch_jd_tt, q_au, e, i_deg, node_deg,
// arg_perihelion_deg, perihelion_jd_tt, h, n, frame.
std::optional<std::string> exportRecord(ExportFormat format, const ExportedComet& comet, TwoPartJd epochOfMeanAnomaly,
                                        std::string& why);

// The section name of Stellarium's file for a comet's name: its ASCII
// letters and digits in lower case, the rest left out ("c2023a3tsuchinshan
// atlas" without blanks); "comet" when none is left.
std::string stellariumSection(std::string_view name);

// The designation of a comet's name: the name before " (", or a numbered
// comet's before the "/" ("12P" of "12P/Pons-Brooks", "C/2023 A3" of
// "C/2023 A3 (Tsuchinshan-ATLAS)").
std::string designationOf(std::string_view name);

}  // namespace cometpos

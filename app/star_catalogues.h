// The Tycho-2 stars of the charts: --update stars, which downloads the
// catalogue (or reads a local copy) and reduces it into the data folder,
// and the reduced file read back for a chart.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "app/table_pictures.h"
#include "cli/options.h"
#include "files/files.h"
#include "skydata/region_catalogue.h"
#include "tycho/tycho2_record.h"
#include "tycho/tycho2_reduced.h"

namespace cometpos {

// The CDS's folder of the catalogue's 20 files.
inline constexpr const char* kTycho2Url = "https://cdsarc.cds.unistra.fr/ftp/I/259/";

// What --update stars reads and where it writes.
struct StarSources {
  std::string url;        // the folder holding tyc2.dat.00.gz ... tyc2.dat.19.gz ('/' added when missing)
  std::string localPath;  // --stars: a file (all the records, plain or gzipped) or a folder of the
                          // 20 files (tyc2.dat.NN or tyc2.dat.NN.gz), read instead of url when set
  std::string folder;     // the data folder, made if missing
  std::size_t expectedStars = tycho::kTycho2StarCount;  // the records the catalogue must have
};

// The work of --update stars: the 20 files fetched one after another (each
// at most 64 MB gzipped and 64 MB inflated, held in memory only), every
// record read (tycho/tycho2_record.h), the count checked, then the reduced
// file (tycho/tycho2_reduced.h) written beside the data folder's old one and
// renamed over it. On `out` one line ("PATH: N stars of Tycho-2 reduced
// (M of the Hipparcos table left out), B bytes"); on a failure one line on
// `diagnostics` naming the file or address and what failed, and the old
// reduced file (or its absence) is left as it was. 0 on success, else 1.
int updateStars(const UpdateCommand& command, const StarSources& sources, std::ostream& out,
                std::ostream& diagnostics, std::ostream* progress);

// The star catalogues a chart draws: Hipparcos, and Tycho-2 when the data
// folder's reduced file opens; else `source.note` says why not and how to
// get it (for the chart's corner and standard error).
struct ChartStars {
  MappedFile file;
  std::unique_ptr<tycho::Tycho2Catalogue> tycho2;
  sky::SkyCatalogues catalogues;
  ChartStarSource source;  // points at `catalogues`
};

// Opens the reduced file of `folder` (nothing: no data folder) into `stars`.
void loadChartStars(const std::optional<std::string>& folder, ChartStars& stars);

}  // namespace cometpos

// Which layout a comet's elements are exported in (--export FORMAT). Plain
// data, for the command line too; export/export_formats.h writes them.
#pragma once

#include <string_view>

namespace cometpos {

enum class ExportFormat { mpc, xephem, stellarium, csv };

// The formats' names as --export takes them, in the order of ExportFormat.
inline constexpr std::string_view kExportFormatNames[] = {"mpc", "xephem", "stellarium", "csv"};
inline constexpr std::string_view kExportFormatChoices = "mpc|xephem|stellarium|csv";

}  // namespace cometpos

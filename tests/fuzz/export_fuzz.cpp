// libFuzzer target: arbitrary bytes as an element file, every comet of it
// exported in each format with its own elements (--two-body: the layouts,
// not the integration, are what arbitrary lines reach). Aborts when a
// record is unsound: a byte a terminal or a reader would act on, an mpc
// line the program's reader refuses, an xephem line of the wrong number of
// fields, a Stellarium line that is neither a section, a key nor a comment.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/commands.h"
#include "catalog/mpc_file.h"
#include "catalog/mpc_line.h"

namespace {

[[noreturn]] void unsound(const std::string& what, std::string_view line) {
  std::fprintf(stderr, "unsound: %s: %.*s\n", what.c_str(), static_cast<int>(line.size()), line.data());
  std::abort();
}

void checkRecord(cometpos::ExportFormat format, std::string_view line) {
  using cometpos::ExportFormat;
  for (const char c : line) {
    if (static_cast<unsigned char>(c) < 0x20 && c != '\r') unsound("a control character", line);
  }
  if (line.empty() || (format != cometpos::ExportFormat::mpc && line.rfind("# ", 0) == 0)) return;  // the head
  switch (format) {
    case ExportFormat::mpc:
      if (!cometpos::parseMpcLine(line)) unsound("an mpc line the reader refuses", line);
      break;
    case ExportFormat::xephem: {
      std::size_t fields = 1;
      for (const char c : line) fields += c == ',' ? 1 : 0;
      // The type is the second field: an ellipse has 13 fields, a hyperbola
      // 11, a parabola 10, each two fewer without a magnitude model.
      const std::size_t comma = line.find(',');
      const char type = comma == std::string_view::npos || comma + 1 >= line.size() ? '?' : line[comma + 1];
      const std::size_t full = type == 'e' ? 13 : type == 'h' ? 11 : type == 'p' ? 10 : 0;
      if (fields != full && fields != full - 2) unsound("an xephem line of " + std::to_string(fields) + " fields", line);
      break;
    }
    case ExportFormat::stellarium:
      if (line.front() == '[' ? line.back() != ']' : line.find(" = ") == std::string_view::npos) {
        unsound("a Stellarium line that is no section or key", line);
      }
      break;
    case ExportFormat::csv:
      if (line.back() != '\r') unsound("a CSV record without its CR LF", line);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<cometpos::MpcEntry> entries = cometpos::readMpcFile(text);
  for (const cometpos::ExportFormat format : {cometpos::ExportFormat::mpc, cometpos::ExportFormat::xephem,
                                              cometpos::ExportFormat::stellarium, cometpos::ExportFormat::csv}) {
    cometpos::ExportCommand command;
    command.format = format;
    command.epoch = cometpos::TtDays(9000.0);
    command.motion.perturbed = false;
    cometpos::Channel out;
    std::vector<std::string> notes;
    if (!cometpos::writeExport(out, command, entries, std::nullopt, "fuzz.txt", notes)) std::abort();
    std::string_view rest = out.pending;
    while (!rest.empty()) {
      const std::size_t end = rest.find('\n');
      if (end == std::string_view::npos) unsound("a record without its line end", rest);
      checkRecord(format, rest.substr(0, end));
      rest.remove_prefix(end + 1);
    }
  }
  return 0;
}

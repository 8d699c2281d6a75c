// Writes the shells' completion scripts from the table of options, as the
// build runs it:  make_completion BASH_FILE ZSH_FILE
// Each file is written whole to a temporary file beside it, then renamed.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "cli/options.h"
#include "completion/shell_completion.h"

namespace {

bool writeFile(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
      std::cerr << "make_completion: cannot write " << temporary << "\n";
      std::remove(temporary.c_str());
      return false;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::perror(("make_completion: cannot rename " + temporary + " to " + path).c_str());
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_completion BASH_FILE ZSH_FILE\n";
    return 2;
  }
  const std::vector<cometpos::ShellOption> options = cometpos::shellOptions();
  const bool written = writeFile(argv[1], cometpos::bashCompletionScript(options)) &&
                       writeFile(argv[2], cometpos::zshCompletionScript(options));
  return written ? 0 : 1;
}

// cometpos: reads the command line and runs the one command it asks for.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <variant>

#include "app/commands.h"
#include "cli/options.h"
#include "files/files.h"

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);  // a closed pipe is reported as a write error
  std::signal(SIGXFSZ, SIG_IGN);  // so is a file over the size limit (EFBIG)
  cometpos::removeTemporaryFilesOnSignals();
  const cometpos::Command command =
      cometpos::parseArguments(argc, argv, cometpos::readSystemClock, std::getenv("COMETPOS_SITE"),
                               cometpos::universalOfLocal);
  std::ostream& diagnostics = std::cerr;
  if (const auto* usage = std::get_if<cometpos::UsageError>(&command)) {
    diagnostics << "cometpos: " << usage->message << " (cometpos --help lists the options)\n";
    return 2;
  }
  if (std::holds_alternative<cometpos::HelpCommand>(command)) {
    return cometpos::runTextCommand(cometpos::helpText(), diagnostics);
  }
  if (std::holds_alternative<cometpos::VersionCommand>(command)) {
    return cometpos::runTextCommand("cometpos " COMETPOS_VERSION "\n", diagnostics);
  }
  if (const auto* update = std::get_if<cometpos::UpdateCommand>(&command)) {
    return cometpos::runUpdateCommand(*update, diagnostics);
  }
  if (const auto* table = std::get_if<cometpos::TableCommand>(&command)) {
    return cometpos::runTableCommand(*table, diagnostics);
  }
  if (const auto* night = std::get_if<cometpos::NightCommand>(&command)) {
    return cometpos::runNightCommand(*night, diagnostics);
  }
  return cometpos::runDialogueCommand(std::get<cometpos::DialogueCommand>(command), diagnostics);
}

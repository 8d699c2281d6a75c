// README.md's examples as the program must write them. A fenced block that
// holds lines "$ cometpos ..." is a session: each such line a command, run
// in the order of the block, and the lines after it up to the next one or
// to the fence its standard output; a line of the output with " > " is a
// prompt of the dialogue (up to the blank before the ">") and the answer
// typed at it: the program writes neither the ">" nor the answer (the
// terminal echoes the answer).
#pragma once

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace cometpos::testing {

// A prompt of the dialogue and what is typed at it.
struct ReadmeAnswer {
  std::string prompt;  // "YEAR          "
  std::string typed;   // "1986"
};

struct ReadmeCommand {
  std::string command;               // the line after "$ "
  std::vector<ReadmeAnswer> typed;   // its prompts and answers, in order
  std::size_t outputBegin = 0;     // README's bytes of its output: [outputBegin, outputEnd)
  std::size_t outputEnd = 0;
};

using ReadmeSession = std::vector<ReadmeCommand>;

// The sessions of README's text, in its order.
inline std::vector<ReadmeSession> readmeSessions(const std::string& readme) {
  std::vector<ReadmeSession> sessions;
  bool inBlock = false;
  ReadmeCommand* command = nullptr;
  for (std::size_t begin = 0; begin < readme.size();) {
    std::size_t end = readme.find('\n', begin);
    end = end == std::string::npos ? readme.size() : end + 1;
    const std::string line = readme.substr(begin, end - begin);
    if (line.rfind("```", 0) == 0) {
      if (inBlock && command) command->outputEnd = begin;
      inBlock = !inBlock;
      command = nullptr;
      if (inBlock) sessions.emplace_back();
    } else if (inBlock && line.rfind("$ cometpos", 0) == 0) {
      if (command) command->outputEnd = begin;
      sessions.back().push_back({line.substr(2, line.size() - 3), {}, end, end});
      command = &sessions.back().back();
    } else if (command) {
      if (const std::size_t prompt = line.find(" > "); prompt != std::string::npos) {
        command->typed.push_back({line.substr(0, prompt + 1), line.substr(prompt + 3, line.size() - prompt - 4)});
      }
    }
    begin = end;
  }
  std::erase_if(sessions, [](const ReadmeSession& session) { return session.empty(); });
  return sessions;
}

// The documents whose examples are the program's output: README.md, then
// doc/*.md in the order of their names (the manual page's are not run).
inline std::vector<std::filesystem::path> exampleDocuments(const std::filesystem::path& source) {
  std::vector<std::filesystem::path> docs;
  for (const auto& entry : std::filesystem::directory_iterator(source / "doc")) {
    if (entry.path().extension() == ".md") docs.push_back(entry.path());
  }
  std::sort(docs.begin(), docs.end());
  docs.insert(docs.begin(), source / "README.md");
  return docs;
}

// The output README shows for the command (the first with that line), or
// "not in README: COMMAND".
inline std::string readmeExample(const std::string& readme, const std::string& command) {
  for (const ReadmeSession& session : readmeSessions(readme)) {
    for (const ReadmeCommand& example : session) {
      if (example.command == command) {
        return readme.substr(example.outputBegin, example.outputEnd - example.outputBegin);
      }
    }
  }
  return "not in README: " + command;
}

}  // namespace cometpos::testing

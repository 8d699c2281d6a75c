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
#include <utility>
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

// The manual page's text as its examples write it: the minus, quotes,
// backslash and the signs the program writes as roff's escapes ("\\-",
// "\\(aq", "\\(de", "\\(*D", ...), a line beginning with a dot after "\\&".
inline std::string manualText(const std::string& text) {
  static const std::vector<std::pair<std::string, std::string>> kEscapes = {
      {"-", "\\-"}, {"'", "\\(aq"}, {"\"", "\\(dq"}, {"\\", "\\e"}, {"\u00B0", "\\(de"}, {"\u2032", "\\(fm"},
      {"\u2033", "\\(sd"}, {"\u0394", "\\(*D"}, {"\u03A9", "\\(*W"}, {"\u03B1", "\\(*a"}, {"\u03B2", "\\(*b"},
      {"\u03B3", "\\(*g"}, {"\u03B4", "\\(*d"}, {"\u03B5", "\\(*e"}, {"\u03B6", "\\(*z"}, {"\u03B7", "\\(*y"},
      {"\u03B8", "\\(*h"}, {"\u03B9", "\\(*i"}, {"\u03BA", "\\(*k"}, {"\u03BB", "\\(*l"}, {"\u03BC", "\\(*m"},
      {"\u03BD", "\\(*n"}, {"\u03BE", "\\(*c"}, {"\u03BF", "\\(*o"}, {"\u03C0", "\\(*p"}, {"\u03C1", "\\(*r"},
      {"\u03C3", "\\(*s"}, {"\u03C4", "\\(*t"}, {"\u03C5", "\\(*u"}, {"\u03C6", "\\(*f"}, {"\u03C7", "\\(*x"},
      {"\u03C8", "\\(*q"}, {"\u03C9", "\\(*w"}};
  std::string roff;
  bool lineStart = true;
  for (std::size_t at = 0; at < text.size();) {
    if (lineStart && text[at] == '.') roff += "\\&";
    lineStart = text[at] == '\n';
    bool escaped = false;
    for (const auto& [plain, escape] : kEscapes) {
      if (text.compare(at, plain.size(), plain) == 0) {
        roff += escape;
        at += plain.size();
        escaped = true;
        break;
      }
    }
    if (!escaped) roff += text[at++];
  }
  return roff;
}

// The manual page's examples (doc/cometpos.1): a block from ".nf" to ".fi"
// that holds lines "$ cometpos ..." is a session, each such line a command
// in roff ("\\-" a minus, "\\e" a backslash; a line ending in " \\e" goes on
// on the next), and the lines after it up to the next command, a ".RS" or
// ".RE" or the block's end its output as manualText writes it.
inline std::vector<ReadmeSession> manualSessions(const std::string& page) {
  std::vector<ReadmeSession> sessions;
  bool inBlock = false;
  ReadmeCommand* command = nullptr;
  std::string pending;  // a command's words so far, when its line goes on
  const auto plain = [](std::string line) {
    std::string text;
    for (std::size_t at = 0; at < line.size(); ++at) {
      if (line[at] == '\\' && at + 1 < line.size() && (line[at + 1] == '-' || line[at + 1] == 'e')) {
        text += line[++at] == '-' ? '-' : '\\';
      } else {
        text += line[at];
      }
    }
    return text;
  };
  for (std::size_t begin = 0; begin < page.size();) {
    std::size_t end = page.find('\n', begin);
    end = end == std::string::npos ? page.size() : end + 1;
    const std::string line = page.substr(begin, end - begin - (page[end - 1] == '\n' ? 1 : 0));
    if (!pending.empty()) {
      const std::string words = plain(line.substr(line.find_first_not_of(' ')));
      pending += words;
      if (words.size() >= 2 && words.compare(words.size() - 2, 2, " \\") == 0) {
        pending.erase(pending.size() - 1);
      } else {
        sessions.back().push_back({pending, {}, end, end});
        command = &sessions.back().back();
        pending.clear();
      }
    } else if (line == ".nf" || line == ".fi") {
      if (command) command->outputEnd = begin;
      command = nullptr;
      inBlock = line == ".nf";
      if (inBlock) sessions.emplace_back();
    } else if (inBlock && (line == ".RS" || line == ".RE")) {
      if (command) command->outputEnd = begin;
      command = nullptr;
    } else if (inBlock && line.rfind("$ cometpos", 0) == 0) {
      if (command) command->outputEnd = begin;
      command = nullptr;
      const std::string words = plain(line.substr(2));
      if (words.size() >= 2 && words.compare(words.size() - 2, 2, " \\") == 0) {
        pending = words.substr(0, words.size() - 1);
      } else {
        sessions.back().push_back({words, {}, end, end});
        command = &sessions.back().back();
      }
    }
    begin = end;
  }
  std::erase_if(sessions, [](const ReadmeSession& session) { return session.empty(); });
  return sessions;
}

// The documents whose examples are the program's output: README.md, then
// doc/*.md in the order of their names, then the manual page, doc/cometpos.1
// (manualSessions).
inline std::vector<std::filesystem::path> exampleDocuments(const std::filesystem::path& source) {
  std::vector<std::filesystem::path> docs;
  for (const auto& entry : std::filesystem::directory_iterator(source / "doc")) {
    if (entry.path().extension() == ".md") docs.push_back(entry.path());
  }
  std::sort(docs.begin(), docs.end());
  docs.insert(docs.begin(), source / "README.md");
  docs.push_back(source / "doc/cometpos.1");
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

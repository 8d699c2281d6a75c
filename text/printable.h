// Text from outside the program (a file, the network, the command line) made
// safe to show on a terminal, in a file or in a message.
#pragma once

#include <string>
#include <string_view>

namespace cometpos {

// The text with every character a terminal could act on, or that could hide
// or reorder what follows, replaced by '?': C0 controls (tab and line ends
// too) and DEL, C1 controls (U+0080..U+009F), the bidirectional embeddings,
// overrides and isolates (U+202A..U+202E, U+2066..U+2069), the line and
// paragraph separators (U+2028, U+2029), and every byte that is not part of
// a well-formed UTF-8 sequence (overlong forms, surrogates and code points
// beyond U+10FFFF included), one '?' a byte. Other UTF-8 passes unchanged.
std::string printableText(std::string_view text);

// printableText cut to at most `limit` bytes of the original text, with
// "..." after it when it was cut; for quoting a value in a one-line message.
std::string quotedText(std::string_view text, std::size_t limit = 200);

// quotedText of a URL with its user name and password, if it has them,
// replaced by "***": the part of the authority (after "//", up to the first
// '/', '?' or '#') before its last '@', as in "http://***@127.0.0.1:8765/500".
// Every message that shows a URL shows it so.
std::string quotedUrl(std::string_view url, std::size_t limit = 200);

}  // namespace cometpos

// A gzip file's content (zlib), bounded: the catalogue's files come gzipped.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cometpos::tycho {

// Whether the bytes begin as a gzip file does (0x1f 0x8b).
bool looksGzipped(std::string_view bytes);

// The content of a gzip file of one or more members (zlib's inflate with
// gzip headers), at most maxBytes of it. False, and in `problem` one line
// ("not gzip data: incorrect header check", "truncated", "more than N
// bytes"), when it is not whole gzip data or inflates to more.
bool gunzip(std::string_view bytes, std::size_t maxBytes, std::string& content, std::string& problem);

}  // namespace cometpos::tycho

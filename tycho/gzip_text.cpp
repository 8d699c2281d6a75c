/*
 * Recognises gzip data by its first two bytes and inflates it into memory through a 64 KiB buffer.
 * The loop in gunzip takes one member after another until the input ends exactly where a member
 * does. A failure inside the loop breaks out to the common end, where zlib's state is freed and
 * partial content dropped.
 */
#include "tycho/gzip_text.h"

#include <zlib.h>

#include <algorithm>

namespace cometpos::tycho {

bool looksGzipped(std::string_view bytes) {
  return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1f &&
         static_cast<unsigned char>(bytes[1]) == 0x8b;
}

bool gunzip(std::string_view bytes, std::size_t maxBytes, std::string& content, std::string& problem) {
  content.clear();
  z_stream stream{};
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
    problem = "cannot initialise zlib";
    return false;
  }
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  // avail_in can be narrower than size_t, so longer input is handed over in pieces of at most 2^30
  // bytes; unread counts what zlib has not been given yet.
  stream.avail_in = static_cast<uInt>(std::min<std::size_t>(bytes.size(), 1u << 30));
  std::size_t unread = bytes.size() - stream.avail_in;
  char buffer[1 << 16];
  bool ok = true;
  for (;;) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    const int code = inflate(&stream, Z_NO_FLUSH);
    const std::size_t produced = sizeof buffer - stream.avail_out;
    // Tested before appending, so content stays within maxBytes; exactly maxBytes is accepted.
    if (content.size() + produced > maxBytes) {
      problem = "more than " + std::to_string(maxBytes) + " bytes inflated";
      ok = false;
      break;
    }
    content.append(buffer, produced);
    if (code == Z_STREAM_END) {
      if (stream.avail_in == 0 && unread == 0) break;
      if (inflateReset(&stream) != Z_OK) {  // another member follows
        problem = "cannot continue with the next gzip member";
        ok = false;
        break;
      }
      continue;
    }
    // Each call has a whole free output buffer, so no progress here means the piece is used up,
    // not that the data is bad.
    if (code == Z_BUF_ERROR && stream.avail_in == 0 && unread > 0) {
      const std::size_t more = std::min<std::size_t>(unread, 1u << 30);
      stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + (bytes.size() - unread)));
      stream.avail_in = static_cast<uInt>(more);
      unread -= more;
      continue;
    }
    if (code == Z_OK) continue;
    problem = code == Z_BUF_ERROR ? "truncated gzip data"
                                  : std::string("not gzip data: ") + (stream.msg ? stream.msg : "inflate failed");
    ok = false;
    break;
  }
  inflateEnd(&stream);
  if (!ok) content.clear();
  return ok;
}

}  // namespace cometpos::tycho

/*
 * Collects output bytes and passes them to write(2) in one routine, drain, which overflow, sync
 * and the destructor share; after the first failed write nothing more goes out.
 */
#include "runtime/fd_stream.h"

#include <unistd.h>

#include <cerrno>

namespace cometpos {

FdOutBuf::FdOutBuf(int fd) : fd_(fd) { setp(buffer_.data(), buffer_.data() + buffer_.size()); }

FdOutBuf::~FdOutBuf() { drain(); }

bool FdOutBuf::drain() {
  const char* next = pbase();
  const char* end = pptr();
  while (error_ == 0 && next < end) {
    const ssize_t written = ::write(fd_, next, static_cast<std::size_t>(end - next));
    if (written < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
    } else {
      next += written;
    }
  }
  // The buffer is emptied after a failure too, so bytes still unwritten then are dropped.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return error_ == 0;
}

FdOutBuf::int_type FdOutBuf::overflow(int_type c) {
  if (!drain()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int FdOutBuf::sync() { return drain() ? 0 : -1; }

}  // namespace cometpos

#pragma once

#include <array>
#include <streambuf>

namespace cometpos {

// An output stream buffer over a POSIX file descriptor that keeps the errno
// of the first failed write, so the program can say why a channel failed.
// Writes go out on flush (or when the buffer is full); an interrupted write is
// resumed, never lost.
class FdOutBuf : public std::streambuf {
 public:
  explicit FdOutBuf(int fd);
  ~FdOutBuf() override;
  FdOutBuf(const FdOutBuf&) = delete;
  FdOutBuf& operator=(const FdOutBuf&) = delete;

  int error() const { return error_; }  // errno of the failure, 0 while none

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool drain();

  int fd_;
  int error_ = 0;
  std::array<char, 1 << 16> buffer_{};
};

}  // namespace cometpos

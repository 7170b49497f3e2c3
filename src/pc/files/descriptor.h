#pragma once

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace jb::pc {

// A descriptor owned by one object: closed when it goes, unless Close came first.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int Get() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }
  // 0 or the errno of the close. The descriptor is gone either way: a second Close is
  // EBADF, never the close of a number since given to another file.
  int Close() { return ::close(std::exchange(fd_, -1)) == 0 ? 0 : errno; }

 private:
  int fd_;
};

}  // namespace jb::pc

#pragma once

#include <cstddef>
#include <cstdint>

namespace jb::dbase {

// A large block of memory for the page cache, asked of the system directly: untouched
// parts cost nothing, and where the system offers huge pages they are used, so that
// look-ups spread over tens of MiB do not also miss in the address translation.
class BigBuffer {
 public:
  explicit BigBuffer(size_t bytes);
  ~BigBuffer();
  BigBuffer(const BigBuffer&) = delete;
  BigBuffer& operator=(const BigBuffer&) = delete;

  uint8_t* data() const { return data_; }

 private:
  uint8_t* data_ = nullptr;
  size_t bytes_ = 0;
};

}  // namespace jb::dbase

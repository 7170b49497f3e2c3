#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "pc/api.h"
#include "pc/files/file_system.h"

namespace jb::pc {

// A file read by copying from a read-only mapping of it: pieces scattered over a table
// then cost no system call at all, and what the system does for them (mapping a page of
// its cache) it does once for all the records on the page. The mapping covers the file
// as long as it was when made; a piece beyond, or one the file no longer holds because
// another program cut it short (the bus error such a copy meets is caught), is not
// copied, so the caller reads it and meets what a read meets.
//
// The pages mapped stay mapped: the program's resident memory grows by what it read of
// the file, though those pages are the system's cache of the file, held by it whether
// mapped or not, and given up by the program when the system needs them. Letting them go
// as the reads move on costs more than the reads: a table in no key order is read in
// dozens of sweeps, and each would map the whole file again.
class JB_API MappedReads {
 public:
  // Nothing when the file is empty or cannot be mapped.
  static std::unique_ptr<MappedReads> Make(int fd);
  ~MappedReads();
  MappedReads(const MappedReads&) = delete;
  MappedReads& operator=(const MappedReads&) = delete;

  // Copies piece into its buffers; false when it could not, having copied part of it
  // perhaps.
  bool Copy(const ReadPiece& piece);

 private:
  MappedReads(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  const uint8_t* data_;
  size_t size_;
};

}  // namespace jb::pc

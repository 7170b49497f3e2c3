#pragma once

#include <signal.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "pc/api.h"

namespace jb::pc {

// Whether the program hands the bus errors of its threads to EndGuardedCopy (see below),
// so that a file's reads may come from a mapping of it (File::MapForReads).
enum class BusErrors { Unguarded, Guarded };

// A file read by copying from a read-only mapping of it: records scattered over a table
// then cost no system call at all, and what the system does for them (mapping a page of
// its cache) it does once for all the records on the page. The mapping covers the file
// as long as it was when made; a read beyond, or one the file no longer holds because
// another program cut it short (the bus error such a copy meets is handed to
// EndGuardedCopy), is not copied, so the caller reads it and meets what a read meets.
// What is written to the file through its descriptor shows in the mapping at once: both
// are the system's cache of the file.
//
// The pages mapped stay mapped: the program's resident memory grows by what it read of
// the file, though those pages are the system's cache of the file, held by it whether
// mapped or not, and given up by the program when the system needs them.
class JB_API MappedReads {
 public:
  // Nothing when the file is empty or cannot be mapped.
  static std::unique_ptr<MappedReads> Make(int fd);
  ~MappedReads();
  MappedReads(const MappedReads&) = delete;
  MappedReads& operator=(const MappedReads&) = delete;

  // Copies size bytes from offset; false when it could not, having copied part of them
  // perhaps.
  bool Copy(void* data, size_t size, uint64_t offset) const;
  // The file's length when it was mapped: what the mapping covers.
  size_t Size() const { return size_; }

 private:
  MappedReads(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  const uint8_t* data_;
  size_t size_;
};

// For the program's SIGBUS handler (a library never installs one): when the fault lies in
// the source of a copy from a mapping under way on this thread, that copy ends, and says
// it could not copy; this does not return then. It returns for any other bus error (a
// fault elsewhere, a signal sent), which the handler then treats as it would have.
JB_API void EndGuardedCopy(const siginfo_t& info);

}  // namespace jb::pc

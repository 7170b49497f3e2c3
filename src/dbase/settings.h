#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace jb::dbase {

// Read from the environment at first use. A value that is missing, not a whole number,
// or out of range gives the default.
struct Settings {
  // DBFILES: how many files may be open at once; handles are 1 to DBFILES - 5.
  int handles = 15;
  // DBPOOL, in KiB: the page buffers shared by all open indexes.
  size_t pool_kib = 40960;
  // DBHEAP, in KiB: the record buffers shared by all open tables.
  size_t heap_kib = 4096;

  static constexpr int kDefaultFiles = 20, kMinFiles = 6, kMaxFiles = 255;
  static constexpr size_t kMinPoolKib = 16, kMaxPoolKib = 4u << 20;
  static constexpr size_t kMinHeapKib = 4, kMaxHeapKib = 1u << 20;
};

using Environment = std::function<const char*(const char* name)>;

Settings ReadSettings(const Environment& environment);

}  // namespace jb::dbase

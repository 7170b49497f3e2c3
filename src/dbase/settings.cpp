/*
 * Starts from the default settings and replaces those whose environment variable holds a whole
 * number in range.
 */
#include "dbase/settings.h"

#include <cerrno>
#include <cstdlib>

namespace jb::dbase {
namespace {

bool WholeNumber(const char* text, long long low, long long high, long long& value) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  // strtoll reports overflow through errno and leaves it alone on success, so an old error must be
  // cleared first.
  errno = 0;
  const long long v = std::strtoll(text, &end, 10);
  if (errno != 0 || *end != '\0' || v < low || v > high) return false;
  value = v;
  return true;
}

}  // namespace

Settings ReadSettings(const Environment& environment) {
  Settings s;
  long long v = 0;
  if (WholeNumber(environment("DBFILES"), Settings::kMinFiles, Settings::kMaxFiles, v)) {
    // DBFILES=20 gives 15 handles, the default; the lowest value, 6, gives 1.
    s.handles = static_cast<int>(v) - 5;
  }
  if (WholeNumber(environment("DBPOOL"), Settings::kMinPoolKib, Settings::kMaxPoolKib, v)) {
    s.pool_kib = static_cast<size_t>(v);
  }
  if (WholeNumber(environment("DBHEAP"), Settings::kMinHeapKib, Settings::kMaxHeapKib, v)) {
    s.heap_kib = static_cast<size_t>(v);
  }
  return s;
}

}  // namespace jb::dbase

#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace jb::dbase {

// A field name as two words: upper case, NUL-padded to 16 bytes, so that finding a field
// by name, which a merge does eighty times a record, compares two numbers.
struct FieldNameKey {
  uint64_t low = 0, high = 0;
  bool operator==(const FieldNameKey&) const = default;

  // False for a name no field can have: empty, longer than 11, or holding a NUL.
  static bool From(const std::string& name, FieldNameKey& key) {
    if (name.empty() || name.size() > 11) return false;
    char bytes[16] = {};
    for (size_t i = 0; i < name.size(); ++i) {
      const char c = name[i];
      if (c == '\0') return false;
      bytes[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    }
    std::memcpy(&key.low, bytes, 8);
    std::memcpy(&key.high, bytes + 8, 8);
    return true;
  }

  // 0 to 511.
  size_t Hash() const {
    return static_cast<size_t>((low * 0x9E3779B97F4A7C15ull ^ high * 0xC2B2AE3D27D4EB4Full) >> 55);
  }
};

}  // namespace jb::dbase

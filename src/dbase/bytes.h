#pragma once

#include <cstdint>
#include <cstring>

namespace jb::dbase {

// Little-endian numbers in file bytes.
inline uint16_t Get16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void Put32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// Copies a field value (at most 254 bytes) with fixed-size moves, the last of them ending
// at the end and overlapping the one before: for such short copies of varying length,
// the string instruction a compiler puts in for memcpy is slower.
inline void CopyShort(char* to, const char* from, size_t n) {
  if (n > 32) {
    for (size_t at = 0; at < n - 32; at += 16) std::memcpy(to + at, from + at, 16);
    std::memcpy(to + n - 32, from + n - 32, 16);
    std::memcpy(to + n - 16, from + n - 16, 16);
  } else if (n >= 16) {
    std::memcpy(to, from, 16);
    std::memcpy(to + n - 16, from + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else if (n >= 2) {
    std::memcpy(to, from, 2);
    std::memcpy(to + n - 2, from + n - 2, 2);
  } else if (n == 1) {
    *to = *from;
  }
}

// A record number passed as a double: a whole number from 1 to 2^32 - 1, or 0.
inline bool RecordNumber(double value, uint32_t& number) {
  if (!(value >= 0.0 && value <= 4294967295.0) ||
      value != static_cast<double>(static_cast<uint32_t>(value))) {
    return false;
  }
  number = static_cast<uint32_t>(value);
  return true;
}

}  // namespace jb::dbase

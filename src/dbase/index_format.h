#pragma once

#include <cstddef>
#include <cstdint>

#include "dbase/bytes.h"

// Where things are in a dBASE III index (.NDX): 512-byte pages, page 0 the header, the
// others the nodes of a B-tree. Numbers are little-endian.
namespace jb::dbase::ndx {

inline constexpr size_t kPageSize = 512;

// The header page.
inline constexpr size_t kRoot = 0;         // 32 bits: the root node's page
inline constexpr size_t kPageCount = 4;    // 32 bits, the header included: the next page
inline constexpr size_t kKeyLength = 12;   // 16 bits
inline constexpr size_t kMaxKeys = 14;     // 16 bits: keys per node
inline constexpr size_t kKeyType = 16;     // 16 bits: 0 characters, 1 a number (a double)
inline constexpr size_t kEntrySize = 18;   // 16 bits
inline constexpr size_t kUnique = 23;      // FFh for a unique index
inline constexpr size_t kExpression = 24;  // the key expression, NUL-terminated
inline constexpr size_t kMaxExpression = 100;

// A node: the number of keys, then the entries. A leaf's entries name records and point
// at no page; an interior node of n keys has n + 1 entries, whose keys are the highest
// under each child, and whose last holds only the page of the last child.
inline constexpr size_t kKeyCount = 0;  // 32 bits
inline constexpr size_t kEntries = 4;

// Within an entry.
inline constexpr size_t kChild = 0;   // 32 bits: the page below, 0 in a leaf
inline constexpr size_t kRecord = 4;  // 32 bits: the record, 0 in an interior node
inline constexpr size_t kKey = 8;     // the key, then padding to the entry size

inline uint32_t KeyCount(const uint8_t* node) {
  return Get32(node + kKeyCount);
}
inline void SetKeyCount(uint8_t* node, uint32_t n) {
  Put32(node + kKeyCount, n);
}
inline uint32_t ChildOf(const uint8_t* entry) {
  return Get32(entry + kChild);
}
inline uint32_t RecordOf(const uint8_t* entry) {
  return Get32(entry + kRecord);
}
inline const uint8_t* KeyOf(const uint8_t* entry) {
  return entry + kKey;
}
inline uint8_t* KeyOf(uint8_t* entry) {
  return entry + kKey;
}
// A leaf's entries point at no page.
inline bool IsLeaf(const uint8_t* node) {
  return ChildOf(node + kEntries) == 0;
}

// A new index, as dBASE III lays it out: the root an empty leaf on page 1; entries of
// the key and 8 bytes, rounded up to 4; as many keys a node as 509 bytes hold.
inline constexpr uint32_t kNewRoot = 1;
inline constexpr uint32_t kNewPageCount = 2;
constexpr uint32_t EntrySizeFor(uint32_t key_length) {
  return (key_length + 8u + 3u) & ~3u;
}
constexpr uint32_t MaxKeysFor(uint32_t entry_size) {
  return 509 / entry_size;
}

}  // namespace jb::dbase::ndx

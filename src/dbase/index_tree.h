#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dbase/index_format.h"
#include "dbase/page_cache.h"
#include "dbase/status.h"
#include "pc/files/file_system.h"

namespace jb::dbase {

struct IndexDescription {
  std::string expression;
  uint16_t key_length = 0;
  bool numeric = false;
  bool unique = false;
};

// A key as the tree compares it: the first length bytes are used.
using IndexKey = std::array<uint8_t, 256>;

// One step of a way down a tree.
struct TreeLevel {
  uint32_t page;
  uint32_t index;  // entry (leaf) or child (interior) taken
  uint32_t count;  // keys in the node
};
// From the root down.
using TreePath = std::vector<TreeLevel>;

// The B-tree of one dBASE III index file: 512-byte pages whose interior entries hold the
// highest key of their subtree, read and written through the shared cache, and the file
// behind them. It keeps the header's values and two counts of its changes: the version
// (every insertion) and the shape (every split or shift of keys between pages, which
// moves the bounds of a node). Positions in it are kept by an IndexCursor.
class IndexTree : private PageStore {
 public:
  IndexTree(PageCache& cache, uint32_t id) : cache_(cache), id_(id) {}
  IndexTree(const IndexTree&) = delete;
  IndexTree& operator=(const IndexTree&) = delete;

  // A new file: the header and an empty root leaf.
  int16_t Create(pc::FileSystem& file_system, const std::string& name, const IndexDescription& d);
  // A file of any writer: the header is checked, and the leftmost way down fixes the
  // depth every leaf must have.
  int16_t Open(pc::FileSystem& file_system, const std::string& name);
  // Writes the changed pages and the header, syncs, closes; the file is closed anyway.
  int16_t Close();

  const IndexDescription& Describe() const { return description_; }
  bool Writable() const { return writable_; }
  // Whether every page of the tree was written here, so that the keys of each node are
  // in order (a file of another writer may be damaged in ways no check sees).
  bool WrittenHere() const { return written_here_; }
  uint32_t Root() const { return root_; }
  uint32_t PageCount() const { return page_count_; }
  size_t LeafLevels() const { return leaf_levels_; }  // the leaf included
  uint64_t Version() const { return version_; }
  uint64_t Shape() const { return shape_; }
  // Loads enough for any move through a sound tree of this file's size, which enters each
  // page once and steps over each entry once. A damaged tree whose pages point at each
  // other over and over stops there, as not an index, instead of going on for years.
  size_t LoadBound() const {
    return static_cast<size_t>(page_count_) * (max_keys_ + 2) + leaf_levels_ + 1;
  }

  // A node of the tree, valid until the next call on the cache or Load; refused (not an
  // index) when the page lies outside the tree or holds more keys than a node can.
  int16_t Load(uint32_t page, const uint8_t*& node) {
    if (page == 0 || page >= page_count_) return status::kNotAnIndex;
    if (const int16_t s = passing_ ? Copy(page, node) : cache_.Read(*this, id_, page, node);
        s != status::kOk) {
      return s;
    }
    return ndx::KeyCount(node) <= max_keys_ ? status::kOk : status::kNotAnIndex;
  }
  const uint8_t* Entry(const uint8_t* node, uint32_t i) const {
    return node + ndx::kEntries + i * entry_size_;
  }

  // The key of a text: of exactly the key length, or up to it for a prefix (a number's
  // text for a numeric index).
  int16_t MakeKey(const std::string& text, bool prefix, IndexKey& key, size_t& length) const;
  // The text of a key, as SeekNDX gives it.
  void KeyText(const uint8_t* key, std::string& text) const;
  int Compare(const uint8_t* entry_key, const uint8_t* key, size_t length) const {
    if (description_.numeric) {
      const double a = AsNumber(entry_key), b = AsNumber(key);
      return a < b ? -1 : (a > b ? 1 : 0);
    }
    return CompareBytes(entry_key, key, length);
  }
  // The first of a node's count entries whose key is not below key (after_equal: above).
  uint32_t Search(const uint8_t* node, uint32_t count, const uint8_t* key, size_t length,
                  bool after_equal) const {
    uint32_t low = 0, high = count;
    while (low < high) {
      const uint32_t mid = low + (high - low) / 2;
      const int c = Compare(ndx::KeyOf(Entry(node, mid)), key, length);
      if (c < 0 || (after_equal && c == 0)) {
        low = mid + 1;
      } else {
        high = mid;
      }
    }
    return low;
  }

  // Puts an entry for record at the end of way, a way down to key's place taken in this
  // version of the tree (IndexCursor::WayDown), unless a unique index has the key there
  // already (kDuplicateKey, nothing changed). A full leaf gives an entry to its right
  // sibling or splits, up the way as far as needed; keys arriving in order (way at the
  // right edge) fill pages instead of halving them.
  int16_t Insert(const TreePath& way, const uint8_t* key, uint32_t record);

 private:
  // The byte order of two character keys, eight bytes at a time: a key is short, and a
  // call of the library's memcmp costs more than the compare.
  static int CompareBytes(const uint8_t* a, const uint8_t* b, size_t length) {
    if (length < 8) return length == 0 ? 0 : std::memcmp(a, b, length);
    auto word = [](const uint8_t* p) {
      uint64_t w = 0;
      std::memcpy(&w, p, sizeof w);
      return std::endian::native == std::endian::little ? __builtin_bswap64(w) : w;
    };
    for (size_t at = 0;; at += 8) {
      // The last word may overlap the one before: its first bytes are equal then.
      const size_t from = at + 8 <= length ? at : length - 8;
      const uint64_t x = word(a + from), y = word(b + from);
      if (x != y) return x < y ? -1 : 1;
      if (from + 8 >= length) return 0;
    }
  }
  static double AsNumber(const uint8_t* bytes) {
    double v = 0;
    std::memcpy(&v, bytes, sizeof v);
    return v;
  }

  int16_t ReadPages(uint32_t first, uint8_t* data, uint32_t count, uint32_t& got) override;
  int16_t WritePages(uint32_t first, const uint8_t* data, uint32_t count) override;

  uint8_t* Entry(uint8_t* node, uint32_t i) const { return node + ndx::kEntries + i * entry_size_; }
  // A page of a file that is only read, from its mapping: it does not pass through the
  // cache, where it would only push out pages used again.
  int16_t Copy(uint32_t page, const uint8_t*& node);
  void PutEntry(uint8_t* at, uint32_t child, uint32_t record, const uint8_t* key) const;
  uint32_t AllocatePage();
  int16_t ShiftIntoRightSibling(const TreePath& way, const uint8_t* all, uint32_t total,
                                bool& shifted);
  int16_t InsertIntoParent(const TreePath& way, size_t level, uint32_t left_page,
                           const uint8_t* separator, bool append);

  PageCache& cache_;
  uint32_t id_;
  std::unique_ptr<pc::File> file_;
  bool writable_ = true;
  bool header_changed_ = false;
  bool pages_written_ = false;
  std::array<uint8_t, kPageSize> header_{};
  IndexDescription description_;
  uint32_t root_ = ndx::kNewRoot;
  uint32_t page_count_ = ndx::kNewPageCount;
  uint32_t entry_size_ = 0;
  uint32_t max_keys_ = 0;
  size_t leaf_levels_ = 0;
  bool written_here_ = false;
  uint64_t version_ = 0, shape_ = 0;
  bool mapped_ = false;  // its pages are read from a mapping of the file
  // Only read, from a mapping: its pages are copied into a few slots of its own, a slot
  // for each page number modulo their count (a tree's upper pages stay).
  bool passing_ = false;
  static constexpr size_t kPassingSlots = 16;
  struct PassingPage {
    uint32_t page = 0;  // none
    std::array<uint8_t, kPageSize> bytes;
  };
  std::unique_ptr<std::array<PassingPage, kPassingSlots>> passing_pages_;
};

}  // namespace jb::dbase

#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dbase/index_format.h"
#include "dbase/page_cache.h"
#include "pc/dos/file_system.h"

namespace jb::dbase {

// One open dBASE III index: a B-tree of 512-byte pages whose interior entries hold the
// highest key of their subtree. Pages go through the shared cache. Every page read is
// checked (page numbers, key counts, leaf depth), and a walk refuses to enter a page
// twice, so a damaged file answers "not an index" rather than looping.
class Index : public PageStore {
 public:
  struct Description {
    std::string expression;
    uint16_t key_length = 0;
    bool numeric = false;
    bool unique = false;
  };

  static int16_t Create(pc::FileSystem& file_system, const std::string& name, const Description& d,
                        PageCache& cache, uint32_t id, std::unique_ptr<Index>& index);
  static int16_t Open(pc::FileSystem& file_system, const std::string& name, PageCache& cache,
                      uint32_t id, std::unique_ptr<Index>& index);

  // A key of exactly the key length (a number's text for a numeric index).
  int16_t Add(const std::string& key, double record);
  // -2 first entry, 1 next entry, 0 the first key that starts with key.
  int16_t Seek(std::string& key, double& record, int16_t mode);
  // Writes the changed pages and the header, syncs, closes; the file is closed anyway.
  int16_t Close();

  const Description& Describe() const { return description_; }

  // The record number of the entry a walk or seek stands on, 0 when none.
  uint32_t CurrentRecord() const;
  // The record numbers of up to max entries from the current one on, skip entries
  // passed over first, in walk order, without moving the walk; fewer at the end or where
  // a page cannot be used.
  void PeekRecords(size_t skip, size_t max, std::vector<uint32_t>& records);

  int16_t ReadPages(uint32_t first, uint8_t* data, uint32_t count, uint32_t& got) override;
  int16_t WritePages(uint32_t first, const uint8_t* data, uint32_t count) override;

 private:
  struct Level {
    uint32_t page;
    uint32_t index;  // entry (leaf) or child (interior) taken
    uint32_t count;  // keys in the node
  };
  using Key = std::array<uint8_t, 256>;

  Index(PageCache& cache, uint32_t id) : cache_(cache), id_(id) {}
  int16_t Load(uint32_t page, const uint8_t*& node);
  int16_t MakeKey(const std::string& text, bool prefix, Key& key, size_t& length) const;
  int Compare(const uint8_t* entry_key, const uint8_t* key, size_t length) const;
  uint32_t Search(const uint8_t* node, uint32_t count, const uint8_t* key, size_t length,
                  bool after_equal) const;
  // Finds the way down to the leaf of key, into finger_.
  int16_t Descend(const uint8_t* key, size_t length, bool after_equal);
  bool DescendFromFinger(const uint8_t* key, size_t length, bool after_equal);
  // Moves a path from a leaf position that may lie past its node's end to the next entry,
  // loading at most loads_left pages.
  int16_t Settle(std::vector<Level>& path, bool walking, size_t& loads_left);
  // The walk's or the seek's own path.
  int16_t Settle(bool walking) {
    size_t loads_left = LoadBound();
    return Settle(path_, walking, loads_left);
  }
  // Loads enough for any move through a sound tree of this file's size, which enters each
  // page once and steps over each entry once. A damaged tree whose pages point at each
  // other over and over stops there, as not an index, instead of going on for years.
  size_t LoadBound() const {
    return static_cast<size_t>(page_count_) * (max_keys_ + 2) + leaf_levels_ + 1;
  }
  int16_t Deliver(std::string& key, double& record);
  int16_t Reposition();
  int16_t ShiftIntoRightSibling(const uint8_t* all, uint32_t total, bool& shifted);
  int16_t InsertIntoParent(size_t level, uint32_t left_page, const uint8_t* separator, bool append);
  uint32_t AllocatePage();
  bool Visit(uint32_t page);

  uint8_t* Entry(uint8_t* node, uint32_t i) const { return node + ndx::kEntries + i * entry_size_; }
  const uint8_t* Entry(const uint8_t* node, uint32_t i) const {
    return node + ndx::kEntries + i * entry_size_;
  }
  void PutEntry(uint8_t* at, uint32_t child, uint32_t record, const uint8_t* key) const;

  PageCache& cache_;
  uint32_t id_;
  std::unique_ptr<pc::File> file_;
  bool writable_ = true;
  bool header_changed_ = false;
  bool pages_written_ = false;
  std::array<uint8_t, kPageSize> header_{};
  Description description_;
  uint32_t root_ = ndx::kNewRoot;
  uint32_t page_count_ = ndx::kNewPageCount;
  uint32_t entry_size_ = 0;
  uint32_t max_keys_ = 0;
  size_t leaf_levels_ = 0;  // levels on the way to a leaf, the leaf included

  // Whether every page of the tree was written here, so that the keys of each node are
  // in order (a file of another writer may be damaged in ways no check sees).
  bool written_here_ = false;
  // The way down of the last descent (the way an insertion takes), and the shape of the
  // tree it was taken in (which changes with every split or shift of keys between pages).
  // Keys sought or added in order mostly fall within the bounds of the same leaf: those
  // need no new descent.
  std::vector<Level> finger_;
  uint64_t shape_ = 0, finger_shape_ = UINT64_MAX;

  std::vector<Level> path_;  // the current position of a walk or seek
  std::vector<Level> peek_path_;
  // The key of the last full-length seek, while finger_ is its way down, and the version
  // of the tree then.
  Key sought_key_{};
  uint64_t sought_version_ = UINT64_MAX;
  enum class Position { None, At, End } position_ = Position::None;
  uint64_t version_ = 0, position_version_ = 0;
  Key position_key_{};
  uint32_t position_record_ = 0;
  std::vector<uint32_t> visited_;  // walk number per page
  uint32_t walk_ = 0;
};

}  // namespace jb::dbase

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dbase/index_tree.h"

namespace jb::dbase {

// The positions kept in one index's tree, apart from the tree as a B-tree cursor is:
//  - the walk: the entry SeekNDX stands on (after -2, 1, or a 0 that found its key), with
//    the version of the tree it was taken in, and the pages the walk entered, which it
//    refuses to enter twice (a loop between pages);
//  - the finger: the way down of the last descent, the key it was taken for and the
//    tree's version and shape then. A key sought or added in order mostly lies between
//    the bounds the finger's ancestors give its leaf, and is found there without a
//    descent from the root (only in a tree written here, whose nodes are in order);
//  - the look ahead: a copy of the walk that PeekRecords moves instead of the walk.
// Every way through the tree loads no more pages than a sound tree of the file's size
// would need (IndexTree::LoadBound), so a damaged one ends as not an index.
class IndexCursor {
 public:
  explicit IndexCursor(IndexTree& tree) : tree_(tree) {}
  IndexCursor(const IndexCursor&) = delete;
  IndexCursor& operator=(const IndexCursor&) = delete;

  // -2 the first entry, 1 the next one, 0 the first key that starts with key. Moves the
  // walk; mode 0 descends into the finger, and so does mode 1 when the tree changed since
  // the walk's entry was taken (it finds that entry again, or the one after it).
  int16_t Seek(std::string& key, double& record, int16_t mode);

  // The way down to key's place (after_equal: after the keys equal to it), taken in the
  // tree as it is now and valid until it changes: the finger itself when it was taken
  // for this very key in this version of the tree (a Seek 0 of the key just before, as
  // the merge seeks a company and then adds it); else a new descent, from the finger's
  // leaf when key lies within its bounds, which becomes the finger.
  int16_t WayDown(const uint8_t* key, size_t length, bool after_equal, const TreePath*& way);

  // The record number of the entry the walk stands on, 0 when none or when the tree
  // changed since it was taken.
  uint32_t CurrentRecord() const {
    return position_ == Position::At && position_version_ == tree_.Version() ? position_record_ : 0;
  }
  // The record numbers of up to max entries from the walk's on, skip entries passed over
  // first, in walk order; fewer at the end or where a page cannot be used. The walk stays
  // where it is; only the look ahead moves.
  void PeekRecords(size_t skip, size_t max, std::vector<uint32_t>& records);

 private:
  static constexpr uint64_t kNever = UINT64_MAX;
  // A new descent into the finger.
  int16_t Descend(const uint8_t* key, size_t length, bool after_equal);
  bool DescendFromFinger(const uint8_t* key, size_t length, bool after_equal);
  // Moves a path from a leaf position that may lie past its node's end to the next entry,
  // loading at most loads_left pages; walking, it marks the pages it enters.
  int16_t Settle(TreePath& path, bool walking, size_t& loads_left);
  int16_t Settle(bool walking) {
    size_t loads_left = tree_.LoadBound();
    return Settle(path_, walking, loads_left);
  }
  int16_t Deliver(std::string& key, double& record);
  // The tree changed since the walk's position was taken: finds its entry again.
  int16_t Reposition();
  bool Visit(uint32_t page);
  // Reads the children from..count of an interior node into the cache at once.
  void FetchChildren(const uint8_t* node, uint32_t from, uint32_t count);

  IndexTree& tree_;

  TreePath finger_;
  uint64_t finger_shape_ = kNever;    // the bounds are usable while the shape is this
  uint64_t finger_version_ = kNever;  // the way is exact while the version is this
  IndexKey finger_key_{};
  size_t finger_length_ = 0;
  bool finger_after_equal_ = false;

  TreePath path_;
  enum class Position { None, At, End } position_ = Position::None;
  uint64_t position_version_ = 0;
  IndexKey position_key_{};
  uint32_t position_record_ = 0;
  std::vector<uint32_t> visited_;  // walk number per page
  uint32_t walk_ = 0;

  TreePath peek_path_;
  std::vector<uint32_t> children_;  // of FetchChildren
};

}  // namespace jb::dbase

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dbase/index_tree.h"

namespace jb::dbase {

// The positions kept in one index's tree, apart from the tree as a B-tree cursor is:
//  - the walk: the entry SeekNDX stands on (after -2, 1, or a 0 that found its key), with
//    the version of the tree it was taken in. It goes along the leaves a leaf at a time:
//    a leaf's entries from its place on are copied out as it enters it (the entries
//    ahead), and each step takes the next of them, so every page is read once a walk. It
//    refuses to enter a page twice (a loop between pages);
//  - the finger: the way down of the last descent, the key it was taken for, the tree's
//    version and shape then, and the bounds its leaf's ancestors give the leaf. A key
//    sought or added in order mostly lies within them, and is then found in that leaf
//    without a descent from the root (only in a tree written here, whose nodes are in
//    order).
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

  // The record numbers of up to count entries the walk comes to after those handed out
  // before (after the walk's entry, once the walk started again or the tree changed), for
  // a reader that reads them ahead; the walk takes the same entries when it gets there,
  // so its pages are read once. Fewer at the end, or where a page cannot be read (the
  // walk meets that itself).
  void HandOut(size_t count, std::vector<uint32_t>& records);

 private:
  static constexpr uint64_t kNever = UINT64_MAX;
  // A new descent into the finger.
  int16_t Descend(const uint8_t* key, size_t length, bool after_equal);
  bool WithinBounds(const uint8_t* key, size_t length, bool after_equal) const;
  // Moves a path from a leaf position that may lie past its node's end to the next entry,
  // loading at most loads_left pages; walking, it marks the pages it enters.
  int16_t Settle(TreePath& path, bool walking, size_t& loads_left);
  // Adds the entries of the next leaf from the walk's place on to the entries ahead; what
  // it meets instead (the index's end, damage) waits in ahead_status_.
  void EnterLeaf();
  // The next of the entries ahead becomes the walk's entry.
  int16_t Step(std::string& key, double& record);
  void Deliver(const uint8_t* entry_key, uint32_t entry_record, std::string& key, double& record);
  // The tree changed since the walk's position was taken: finds its entry again.
  int16_t Reposition();
  bool Visit(uint32_t page);
  void ForgetAhead() {
    ahead_keys_.clear();
    ahead_records_.clear();
    next_ = handed_ = 0;
    ahead_status_ = status::kOk;
  }

  IndexTree& tree_;

  TreePath finger_;
  uint64_t finger_shape_ = kNever;    // the bounds are usable while the shape is this
  uint64_t finger_version_ = kNever;  // the way is exact while the version is this
  IndexKey finger_key_{};
  size_t finger_length_ = 0;
  bool finger_after_equal_ = false;
  // The keys between which the finger's leaf holds every key (each where an ancestor
  // gives it): the one before the child taken and the child's own, in the nearest
  // ancestor that has each.
  IndexKey low_{}, high_{};
  bool low_known_ = false, high_known_ = false;

  enum class Position { None, At, End } position_ = Position::None;
  uint64_t position_version_ = 0;
  IndexKey position_key_{};
  uint32_t position_record_ = 0;
  // Where the walk goes on reading leaves: after the last entry copied ahead. Not known
  // after a Seek 0, whose way is the finger's.
  TreePath path_;
  bool path_known_ = false;
  TreePath way_;  // of a Seek 0 that goes on into the next leaf
  // The entries copied ahead, which of them is the walk's next, and the first not handed
  // out; what entering the next leaf met.
  std::vector<uint8_t> ahead_keys_;
  std::vector<uint32_t> ahead_records_;
  size_t next_ = 0, handed_ = 0;
  int16_t ahead_status_ = status::kOk;
  std::vector<uint32_t> visited_;  // walk number per page
  uint32_t walk_ = 0;
};

}  // namespace jb::dbase

#include "dbase/index_cursor.h"

#include <algorithm>
#include <cstring>

namespace jb::dbase {
namespace {

using ndx::ChildOf;
using ndx::IsLeaf;
using ndx::KeyCount;
using ndx::KeyOf;
using ndx::RecordOf;

}  // namespace

int16_t IndexCursor::WayDown(const uint8_t* key, size_t length, bool after_equal,
                             const TreePath*& way) {
  way = &finger_;
  if (finger_version_ == tree_.Version() && finger_after_equal_ == after_equal &&
      finger_length_ == length && std::memcmp(finger_key_.data(), key, length) == 0) {
    return status::kOk;
  }
  return Descend(key, length, after_equal);
}

int16_t IndexCursor::Descend(const uint8_t* key, size_t length, bool after_equal) {
  finger_version_ = kNever;
  if (!DescendFromFinger(key, length, after_equal)) {
    finger_shape_ = kNever;
    finger_.clear();
    uint32_t page = tree_.Root();
    for (;;) {
      if (finger_.size() >= tree_.LeafLevels()) return status::kNotAnIndex;
      const uint8_t* node = nullptr;
      if (const int16_t s = tree_.Load(page, node); s != status::kOk) return s;
      const uint32_t n = KeyCount(node);
      const uint32_t i = tree_.Search(node, n, key, length, after_equal);
      finger_.push_back({page, i, n});
      if (IsLeaf(node)) {
        if (finger_.size() != tree_.LeafLevels()) return status::kNotAnIndex;
        if (tree_.WrittenHere()) finger_shape_ = tree_.Shape();
        break;
      }
      page = ChildOf(tree_.Entry(node, i));
    }
  }
  finger_version_ = tree_.Version();
  std::memcpy(finger_key_.data(), key, length);
  finger_length_ = length;
  finger_after_equal_ = after_equal;
  return status::kOk;
}

// The leaf of the last descent holds the place of key when key lies between the bounds
// its ancestors give it: the key before the child taken, and the child's own key, in the
// nearest ancestor that has each. A search of the tree from its root then ends there too.
bool IndexCursor::DescendFromFinger(const uint8_t* key, size_t length, bool after_equal) {
  if (finger_shape_ != tree_.Shape() || finger_.size() != tree_.LeafLevels()) return false;
  bool low_known = false, high_known = false;
  for (size_t level = finger_.size() - 1; level-- > 0 && !(low_known && high_known);) {
    const TreeLevel& at = finger_[level];
    const uint8_t* node = nullptr;
    if (tree_.Load(at.page, node) != status::kOk) return false;
    if (!low_known && at.index > 0) {
      const int c = tree_.Compare(KeyOf(tree_.Entry(node, at.index - 1)), key, length);
      if (after_equal ? c > 0 : c >= 0) return false;
      low_known = true;
    }
    if (!high_known && at.index < KeyCount(node)) {
      const int c = tree_.Compare(KeyOf(tree_.Entry(node, at.index)), key, length);
      if (after_equal ? c <= 0 : c < 0) return false;
      high_known = true;
    }
  }
  const uint8_t* leaf = nullptr;
  if (tree_.Load(finger_.back().page, leaf) != status::kOk || !IsLeaf(leaf)) return false;
  const uint32_t n = KeyCount(leaf);
  finger_.back().index = tree_.Search(leaf, n, key, length, after_equal);
  finger_.back().count = n;
  return true;
}

bool IndexCursor::Visit(uint32_t page) {
  if (visited_.size() < tree_.PageCount()) visited_.resize(tree_.PageCount(), 0);
  if (visited_[page] == walk_) return false;
  visited_[page] = walk_;
  return true;
}

int16_t IndexCursor::Settle(TreePath& path, bool walking, size_t& loads_left) {
  for (;; --loads_left) {
    if (path.empty()) return status::kEndOfIndex;
    if (loads_left == 0) return status::kNotAnIndex;
    TreeLevel& top = path.back();
    const uint8_t* node = nullptr;
    if (const int16_t s = tree_.Load(top.page, node); s != status::kOk) return s;
    const uint32_t n = KeyCount(node);
    top.count = n;
    if (IsLeaf(node)) {
      if (path.size() != tree_.LeafLevels()) return status::kNotAnIndex;
      if (top.index < n) return status::kOk;
    } else if (top.index <= n) {
      if (path.size() >= tree_.LeafLevels()) return status::kNotAnIndex;
      const uint32_t child = ChildOf(tree_.Entry(node, top.index));
      if (child == 0 || child >= tree_.PageCount()) return status::kNotAnIndex;
      if (walking && !Visit(child)) return status::kNotAnIndex;  // a loop between pages
      if (!tree_.Holds(child)) FetchChildren(node, top.index, n);
      path.push_back({child, 0, 0});
      continue;
    }
    path.pop_back();
    if (path.empty()) return status::kEndOfIndex;
    ++path.back().index;
  }
}

// The pages of a tree in no key order lie anywhere in the file: the children a walk is
// about to enter are read together rather than one by one as it gets to each.
void IndexCursor::FetchChildren(const uint8_t* node, uint32_t from, uint32_t count) {
  children_.clear();
  for (uint32_t i = from; i <= count && children_.size() < PageCache::kMostPrefetched; ++i) {
    const uint32_t child = ChildOf(tree_.Entry(node, i));
    if (child != 0 && child < tree_.PageCount()) children_.push_back(child);
  }
  tree_.Prefetch(children_);  // node is not used after this
}

void IndexCursor::PeekRecords(size_t skip, size_t max, std::vector<uint32_t>& records) {
  records.clear();
  if (CurrentRecord() == 0) return;
  peek_path_ = path_;
  // Enough for any sound tree, whose every leaf holds an entry. A damaged one must not
  // make a look ahead long: it stops, and the walk reports the damage when it gets there.
  size_t loads_left = 2 * tree_.LeafLevels() * (skip + max + 1);
  while (records.size() < max) {
    if (Settle(peek_path_, false, loads_left) != status::kOk) return;
    TreeLevel& leaf = peek_path_.back();
    const uint8_t* node = nullptr;
    if (tree_.Load(leaf.page, node) != status::kOk) return;
    const uint32_t passed = static_cast<uint32_t>(std::min<size_t>(skip, leaf.count - leaf.index));
    leaf.index += passed;
    skip -= passed;
    for (; leaf.index < leaf.count && records.size() < max; ++leaf.index) {
      records.push_back(RecordOf(tree_.Entry(node, leaf.index)));
    }
  }
}

int16_t IndexCursor::Deliver(std::string& key, double& record) {
  const uint8_t* node = nullptr;
  if (const int16_t s = tree_.Load(path_.back().page, node); s != status::kOk) return s;
  const uint8_t* entry = tree_.Entry(node, path_.back().index);
  position_record_ = RecordOf(entry);
  std::memcpy(position_key_.data(), KeyOf(entry), tree_.Describe().key_length);
  position_ = Position::At;
  position_version_ = tree_.Version();
  record = position_record_;
  tree_.KeyText(KeyOf(entry), key);
  return status::kOk;
}

int16_t IndexCursor::Reposition() {
  ++walk_;  // the pages of the walk so far may have changed: count them afresh
  const size_t length = tree_.Describe().key_length;
  if (const int16_t s = Descend(position_key_.data(), length, false); s != status::kOk) return s;
  path_ = finger_;
  size_t loads_left = tree_.LoadBound();  // for the whole search, over equal keys too
  for (;;) {
    if (const int16_t s = Settle(path_, false, loads_left); s != status::kOk) return s;
    const uint8_t* node = nullptr;
    if (const int16_t s = tree_.Load(path_.back().page, node); s != status::kOk) return s;
    const uint8_t* entry = tree_.Entry(node, path_.back().index);
    if (tree_.Compare(KeyOf(entry), position_key_.data(), length) != 0) {
      --path_.back().index;  // gone: the next entry is where the walk goes on
      return status::kOk;
    }
    if (RecordOf(entry) == position_record_) return status::kOk;
    ++path_.back().index;
  }
}

int16_t IndexCursor::Seek(std::string& key, double& record, int16_t mode) {
  if (mode != -2 && mode != 0 && mode != 1) return status::kMode;
  int16_t s = status::kOk;
  if (mode == 0) {
    IndexKey sought;  // the first length bytes are used
    size_t length = 0;
    if ((s = tree_.MakeKey(key, true, sought, length)) != status::kOk) return s;
    position_ = Position::None;
    ++walk_;
    if ((s = Descend(sought.data(), length, false)) == status::kOk) {
      path_ = finger_;
      s = Settle(false);
    }
    if (s == status::kEndOfIndex) return status::kNotFound;
    if (s != status::kOk) return s;
    const uint8_t* node = nullptr;
    if ((s = tree_.Load(path_.back().page, node)) != status::kOk) return s;
    if (tree_.Compare(KeyOf(tree_.Entry(node, path_.back().index)), sought.data(), length) != 0) {
      return status::kNotFound;
    }
    return Deliver(key, record);
  }
  if (mode == -2 || position_ == Position::None) {
    ++walk_;  // a new walk: no page entered yet
    path_.assign(1, TreeLevel{tree_.Root(), 0, 0});
    Visit(tree_.Root());
  } else if (position_ == Position::End) {
    return status::kEndOfIndex;
  } else {
    if (position_version_ != tree_.Version() && (s = Reposition()) != status::kOk) {
      position_ = Position::None;
      return s;
    }
    ++path_.back().index;
  }
  s = Settle(true);
  if (s != status::kOk) {
    position_ = s == status::kEndOfIndex ? Position::End : Position::None;
    return s;
  }
  return Deliver(key, record);
}

}  // namespace jb::dbase

/*
 * Finds keys in an IndexTree and walks its entries in order. A search descends from the root, or
 * starts again in the leaf it last reached, and keeps its way in the finger, which WayDown hands
 * to an insert. A walk has its own path: Settle brings it to the next leaf entry, EnterLeaf copies
 * the rest of that leaf ahead, and Step delivers from the copies while HandOut lists their record
 * numbers early. The tree's version and shape numbers decide whether a kept position may still be
 * used.
 */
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

// Loads no page when the key, its length, the side and the version all match. Descend sets
// finger_version_ to kNever until it succeeds, so a way broken off halfway does not match here.
int16_t IndexCursor::WayDown(const uint8_t* key, size_t length, bool after_equal,
                             const TreePath*& way) {
  way = &finger_;
  if (finger_version_ == tree_.Version() && finger_after_equal_ == after_equal &&
      finger_length_ == length && std::memcmp(finger_key_.data(), key, length) == 0) {
    return status::kOk;
  }
  return Descend(key, length, after_equal);
}

// Where the bounds hold key, a search of the tree from its root ends in the finger's leaf.
bool IndexCursor::WithinBounds(const uint8_t* key, size_t length, bool after_equal) const {
  // Without after_equal the leaf takes keys above low_ and up to high_; with it, from low_ itself
  // to just below high_. With bounds 10 and 20, key 10 belongs here only with after_equal, and key
  // 20 only without it. A bound that no ancestor gave leaves its side open.
  if (finger_shape_ != tree_.Shape() || finger_.size() != tree_.LeafLevels()) return false;
  if (low_known_) {
    const int c = tree_.Compare(low_.data(), key, length);
    if (after_equal ? c > 0 : c >= 0) return false;
  }
  if (high_known_) {
    const int c = tree_.Compare(high_.data(), key, length);
    if (after_equal ? c <= 0 : c < 0) return false;
  }
  return true;
}

int16_t IndexCursor::Descend(const uint8_t* key, size_t length, bool after_equal) {
  finger_version_ = kNever;
  const size_t key_length = tree_.Describe().key_length;
  const uint8_t* node = nullptr;
  if (WithinBounds(key, length, after_equal) &&
      tree_.Load(finger_.back().page, node) == status::kOk && IsLeaf(node)) {
    const uint32_t n = KeyCount(node);
    finger_.back().index = tree_.Search(node, n, key, length, after_equal);
    finger_.back().count = n;
  } else {
    finger_shape_ = kNever;
    low_known_ = high_known_ = false;
    finger_.clear();
    uint32_t page = tree_.Root();
    for (;;) {
      // All leaves lie at one depth, so a way that would go deeper means damage; page pointers
      // that form a loop end here too.
      if (finger_.size() >= tree_.LeafLevels()) return status::kNotAnIndex;
      if (const int16_t s = tree_.Load(page, node); s != status::kOk) return s;
      const uint32_t n = KeyCount(node);
      const uint32_t i = tree_.Search(node, n, key, length, after_equal);
      finger_.push_back({page, i, n});
      if (IsLeaf(node)) {
        if (finger_.size() != tree_.LeafLevels()) return status::kNotAnIndex;
        // For a tree not written here the shape stays kNever, WithinBounds refuses, and a new
        // descent starts at the root.
        if (tree_.WrittenHere()) finger_shape_ = tree_.Shape();
        break;
      }
      // Deeper nodes overwrite the bounds from above, as theirs are tighter: a low of 100 from the
      // root gives way to 140 from the node below. Under a first child the low from above stays.
      if (i > 0) {
        std::memcpy(low_.data(), KeyOf(tree_.Entry(node, i - 1)), key_length);
        low_known_ = true;
      }
      if (i < n) {
        std::memcpy(high_.data(), KeyOf(tree_.Entry(node, i)), key_length);
        high_known_ = true;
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

// Stamps the page with the walk's number, so a new walk needs just a higher walk_ and no clearing.
// Callers raise walk_ before the first visit, which leaves 0 to mean not entered.
bool IndexCursor::Visit(uint32_t page) {
  if (visited_.size() < tree_.PageCount()) visited_.resize(tree_.PageCount(), 0);
  if (visited_[page] == walk_) return false;
  visited_[page] = walk_;
  return true;
}

// An interior node of n keys has n + 1 children, so index n is still valid there but past the end
// in a leaf. Under a root of 2 keys, a used-up first leaf is popped, the root's index goes from 0
// to 1 and child 1 is pushed at entry 0. At index 3 the root is popped too, and the index has
// ended.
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
      path.push_back({child, 0, 0});
      continue;
    }
    path.pop_back();
    if (path.empty()) return status::kEndOfIndex;
    ++path.back().index;
  }
}

void IndexCursor::EnterLeaf() {
  const size_t key_length = tree_.Describe().key_length;
  // What the walk passed goes: nothing is handed out behind it.
  if (next_ > 0) {
    ahead_keys_.erase(ahead_keys_.begin(), ahead_keys_.begin() + next_ * key_length);
    ahead_records_.erase(ahead_records_.begin(), ahead_records_.begin() + next_);
    // handed_ counts from the front of the vectors and must move with them: with next_ at 50, 80
    // becomes 30, while 20 becomes 0, as the walk has overtaken the reader.
    handed_ = std::max(handed_, next_) - next_;
    next_ = 0;
  }
  size_t loads_left = tree_.LoadBound();
  if ((ahead_status_ = Settle(path_, true, loads_left)) != status::kOk) return;
  const uint8_t* node = nullptr;
  if ((ahead_status_ = tree_.Load(path_.back().page, node)) != status::kOk) return;
  TreeLevel& leaf = path_.back();
  const size_t had = ahead_records_.size(), adding = leaf.count - leaf.index;
  ahead_keys_.resize((had + adding) * key_length);
  ahead_records_.resize(had + adding);
  for (size_t i = had; leaf.index < leaf.count; ++leaf.index, ++i) {
    const uint8_t* entry = tree_.Entry(node, leaf.index);
    std::memcpy(ahead_keys_.data() + i * key_length, KeyOf(entry), key_length);
    ahead_records_[i] = RecordOf(entry);
  }
}

void IndexCursor::HandOut(size_t count, std::vector<uint32_t>& records) {
  records.clear();
  if (position_ != Position::At || position_version_ != tree_.Version() || !path_known_) return;
  handed_ = std::max(handed_, next_);
  while (ahead_records_.size() - handed_ < count && ahead_status_ == status::kOk) EnterLeaf();
  const size_t n = std::min(count, ahead_records_.size() - handed_);
  records.assign(ahead_records_.begin() + static_cast<ptrdiff_t>(handed_),
                 ahead_records_.begin() + static_cast<ptrdiff_t>(handed_ + n));
  handed_ += n;
}

void IndexCursor::Deliver(const uint8_t* entry_key, uint32_t entry_record, std::string& key,
                          double& record) {
  position_record_ = entry_record;
  std::memcpy(position_key_.data(), entry_key, tree_.Describe().key_length);
  position_ = Position::At;
  position_version_ = tree_.Version();
  record = position_record_;
  tree_.KeyText(entry_key, key);
}

int16_t IndexCursor::Step(std::string& key, double& record) {
  if (next_ >= ahead_records_.size() && ahead_status_ == status::kOk) EnterLeaf();
  if (next_ >= ahead_records_.size()) {
    // The end is remembered, so another mode 1 answers it again. After any other status the
    // position is None, and mode 1 starts over at the first entry.
    position_ = ahead_status_ == status::kEndOfIndex ? Position::End : Position::None;
    return ahead_status_;
  }
  const size_t at = next_++;
  Deliver(ahead_keys_.data() + at * tree_.Describe().key_length, ahead_records_[at], key, record);
  return status::kOk;
}

int16_t IndexCursor::Reposition() {
  ++walk_;  // the pages of the walk so far may have changed: count them afresh
  ForgetAhead();
  const size_t length = tree_.Describe().key_length;
  if (const int16_t s = Descend(position_key_.data(), length, false); s != status::kOk) return s;
  // A copy, so that moving over equal keys leaves the finger at the first place for the key.
  path_ = finger_;
  size_t loads_left = tree_.LoadBound();  // for the whole search, over equal keys too
  for (;;) {
    if (const int16_t s = Settle(path_, false, loads_left); s != status::kOk) return s;
    const uint8_t* node = nullptr;
    if (const int16_t s = tree_.Load(path_.back().page, node); s != status::kOk) return s;
    const uint8_t* entry = tree_.Entry(node, path_.back().index);
    // Gone: the next entry is where the walk goes on; else the one after it.
    if (tree_.Compare(KeyOf(entry), position_key_.data(), length) != 0) break;
    // Moves on before the record is tested, so path_ ends behind the walk's entry: with equal keys
    // for records 5, 7 and 9 and the walk on 7, it stops at 9.
    ++path_.back().index;
    if (RecordOf(entry) == position_record_) break;
  }
  path_known_ = true;
  return status::kOk;
}

int16_t IndexCursor::Seek(std::string& key, double& record, int16_t mode) {
  if (mode != -2 && mode != 0 && mode != 1) return status::kMode;
  int16_t s = status::kOk;
  if (mode == 0) {
    IndexKey sought;  // the first length bytes are used
    size_t length = 0;
    if ((s = tree_.MakeKey(key, true, sought, length)) != status::kOk) return s;
    // The old walk is given up before the search, so when the key is not found the next mode 1
    // starts at the first entry.
    position_ = Position::None;
    path_known_ = false;
    ForgetAhead();
    if ((s = Descend(sought.data(), length, false)) != status::kOk) return s;
    const TreePath* at = &finger_;
    if (finger_.back().index >= finger_.back().count) {
      // Past the leaf's keys: the first not below key begins the next leaf, if the way
      // down is not the last at every level (past every key of the tree).
      if (std::all_of(finger_.begin(), finger_.end(),
                      [](const TreeLevel& l) { return l.index >= l.count; })) {
        return status::kNotFound;
      }
      // The finger must stay the way to the sought key for a later WayDown, so the move into the
      // next leaf is made on a copy.
      way_ = finger_;
      size_t loads_left = tree_.LoadBound();
      if ((s = Settle(way_, false, loads_left)) != status::kOk) {
        return s == status::kEndOfIndex ? status::kNotFound : s;
      }
      at = &way_;
    }
    const uint8_t* node = nullptr;
    if ((s = tree_.Load(at->back().page, node)) != status::kOk) return s;
    const uint8_t* entry = tree_.Entry(node, at->back().index);
    if (tree_.Compare(KeyOf(entry), sought.data(), length) != 0) return status::kNotFound;
    Deliver(KeyOf(entry), RecordOf(entry), key, record);
    return status::kOk;
  }
  if (mode == -2 || position_ == Position::None) {
    ++walk_;  // a new walk: no page entered yet
    ForgetAhead();
    path_.assign(1, TreeLevel{tree_.Root(), 0, 0});
    path_known_ = true;
    // Settle marks only the children it enters, so the root is marked here; a page that points
    // back to it is then refused.
    Visit(tree_.Root());
  } else if (position_ == Position::End) {
    return status::kEndOfIndex;
  } else if (position_version_ != tree_.Version() || !path_known_) {
    if ((s = Reposition()) != status::kOk) {
      position_ = Position::None;
      return s;
    }
  }
  return Step(key, record);
}

}  // namespace jb::dbase

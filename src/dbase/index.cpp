#include "dbase/index.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dbase/bytes.h"
#include "dbase/index_format.h"
#include "dbase/status.h"

namespace jb::dbase {
namespace {

constexpr size_t kMaxKeyLength = 100;
constexpr size_t kMaxReadKeyLength = 240;  // longer keys of other writers still read
constexpr size_t kMaxLevels = 64;

uint32_t KeyCount(const uint8_t* node) {
  return Get32(node + ndx::kKeyCount);
}
void SetKeyCount(uint8_t* node, uint32_t n) {
  Put32(node + ndx::kKeyCount, n);
}
uint32_t ChildOf(const uint8_t* entry) {
  return Get32(entry + ndx::kChild);
}
uint32_t RecordOf(const uint8_t* entry) {
  return Get32(entry + ndx::kRecord);
}
const uint8_t* KeyOf(const uint8_t* entry) {
  return entry + ndx::kKey;
}
uint8_t* KeyOf(uint8_t* entry) {
  return entry + ndx::kKey;
}

// A leaf's entries point at no page.
bool IsLeaf(const uint8_t* node) {
  return ChildOf(node + ndx::kEntries) == 0;
}

// The byte order of two character keys, eight bytes at a time: a key is short, and a call
// of the library's memcmp costs more than the compare.
int CompareBytes(const uint8_t* a, const uint8_t* b, size_t length) {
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

double AsNumber(const uint8_t* bytes) {
  double v = 0;
  std::memcpy(&v, bytes, sizeof v);
  return v;
}

}  // namespace

int16_t Index::Create(pc::FileSystem& file_system, const std::string& name, const Description& d,
                      PageCache& cache, uint32_t id, std::unique_ptr<Index>& index) {
  if (d.expression.size() > ndx::kMaxExpression) return status::kExpressionTooLong;
  if (d.key_length < 1 || d.key_length > kMaxKeyLength || (d.numeric && d.key_length != 8)) {
    return status::kKeyLength;
  }
  std::unique_ptr<Index> x(new Index(cache, id));
  if (const int err = file_system.Open(name, pc::OpenMode::CreateReplace, x->file_); err != 0) {
    return StatusForErrno(err, true);
  }
  x->description_ = d;
  x->entry_size_ = ndx::EntrySizeFor(d.key_length);
  x->max_keys_ = ndx::MaxKeysFor(x->entry_size_);
  x->leaf_levels_ = 1;
  uint8_t* h = x->header_.data();
  Put32(h + ndx::kRoot, x->root_);
  Put32(h + ndx::kPageCount, x->page_count_);
  Put16(h + ndx::kKeyLength, d.key_length);
  Put16(h + ndx::kMaxKeys, static_cast<uint16_t>(x->max_keys_));
  Put16(h + ndx::kKeyType, d.numeric ? 1 : 0);
  Put16(h + ndx::kEntrySize, static_cast<uint16_t>(x->entry_size_));
  h[ndx::kUnique] = d.unique ? 0xFF : 0x00;
  std::memcpy(h + ndx::kExpression, d.expression.data(), d.expression.size());
  std::array<uint8_t, 2 * kPageSize> start{};
  std::memcpy(start.data(), h, kPageSize);  // page 1 is the empty root leaf
  if (const int16_t s = WriteStatus(*x->file_, start.data(), start.size(), 0); s != status::kOk) {
    x->file_->Close();
    return s;
  }
  x->pages_written_ = true;
  x->written_here_ = true;
  index = std::move(x);
  return status::kOk;
}

int16_t Index::Open(pc::FileSystem& file_system, const std::string& name, PageCache& cache,
                    uint32_t id, std::unique_ptr<Index>& index) {
  std::unique_ptr<Index> x(new Index(cache, id));
  int err = file_system.Open(name, pc::OpenMode::ReadWrite, x->file_);
  if (err == EACCES || err == EPERM || err == EROFS) {
    x->writable_ = false;
    err = file_system.Open(name, pc::OpenMode::ReadOnly, x->file_);
  }
  if (err != 0) return StatusForErrno(err, false);
  uint64_t size = 0;
  if (const int e = x->file_->Size(size); e != 0) return StatusForErrno(e, false);
  if (size < 2 * kPageSize) return status::kNotAnIndex;
  size_t got = 0;
  if (const int e = x->file_->ReadAt(x->header_.data(), kPageSize, 0, got); e != 0) {
    return StatusForErrno(e, false);
  }
  if (got != kPageSize) return status::kNotAnIndex;
  const uint8_t* h = x->header_.data();
  x->root_ = Get32(h + ndx::kRoot);
  x->page_count_ = Get32(h + ndx::kPageCount);
  const uint16_t key_length = Get16(h + ndx::kKeyLength);
  x->max_keys_ = Get16(h + ndx::kMaxKeys);
  const uint16_t key_type = Get16(h + ndx::kKeyType);
  x->entry_size_ = Get16(h + ndx::kEntrySize);
  const uint64_t pages_in_file = (size + kPageSize - 1) / kPageSize;
  const bool sane = key_length >= 1 && key_length <= kMaxReadKeyLength && key_type <= 1 &&
                    (key_type == 0 || key_length == 8) &&
                    x->entry_size_ >= ndx::kKey + key_length && x->max_keys_ >= 2 &&
                    // n keys and the last child's page
                    ndx::kEntries + x->max_keys_ * x->entry_size_ + 4 <= kPageSize &&
                    x->page_count_ >= 2 && x->page_count_ <= pages_in_file && x->root_ >= 1 &&
                    x->root_ < x->page_count_;
  if (!sane) return status::kNotAnIndex;
  x->description_.key_length = key_length;
  x->description_.numeric = key_type == 1;
  x->description_.unique = h[ndx::kUnique] != 0;
  for (size_t i = ndx::kExpression; i < kPageSize && h[i] != 0; ++i) {
    x->description_.expression += static_cast<char>(h[i]);
  }
  // The leftmost way down fixes the depth every leaf must have.
  uint32_t page = x->root_;
  for (;;) {
    if (++x->leaf_levels_ > kMaxLevels) return status::kNotAnIndex;
    const uint8_t* node = nullptr;
    if (const int16_t s = x->Load(page, node); s != status::kOk) {
      cache.Forget(id);
      return s;
    }
    if (IsLeaf(node)) break;
    page = ChildOf(node + ndx::kEntries);
  }
  index = std::move(x);
  return status::kOk;
}

int16_t Index::ReadPages(uint32_t first, uint8_t* data, uint32_t count, uint32_t& got) {
  got = 0;
  if (count > page_count_ - first) count = page_count_ - first;  // no page past the count
  size_t bytes = 0;
  if (const int err = file_->ReadAt(data, static_cast<size_t>(count) * kPageSize,
                                    static_cast<uint64_t>(first) * kPageSize, bytes);
      err != 0) {
    return StatusForErrno(err, false);
  }
  if (bytes == 0) return status::kNotAnIndex;
  got = static_cast<uint32_t>((bytes + kPageSize - 1) / kPageSize);
  std::memset(data + bytes, 0, got * kPageSize - bytes);  // a last page written short
  return status::kOk;
}

int16_t Index::WritePages(uint32_t first, const uint8_t* data, uint32_t count) {
  pages_written_ = true;
  return WriteStatus(*file_, data, static_cast<size_t>(count) * kPageSize,
                     static_cast<uint64_t>(first) * kPageSize);
}

inline int16_t Index::Load(uint32_t page, const uint8_t*& node) {
  if (page == 0 || page >= page_count_) return status::kNotAnIndex;
  if (const int16_t s = cache_.Read(*this, id_, page, node); s != status::kOk) return s;
  return KeyCount(node) <= max_keys_ ? status::kOk : status::kNotAnIndex;
}

int16_t Index::MakeKey(const std::string& text, bool prefix, Key& key, size_t& length) const {
  if (description_.numeric) {
    const double v = std::strtod(text.c_str(), nullptr);
    std::memcpy(key.data(), &v, sizeof v);
    length = sizeof v;
    return status::kOk;
  }
  if (text.size() > description_.key_length) return status::kKeyLength;
  if (!prefix && text.size() != description_.key_length) return status::kKeyLength;
  std::memcpy(key.data(), text.data(), text.size());
  length = text.size();
  return status::kOk;
}

int Index::Compare(const uint8_t* entry_key, const uint8_t* key, size_t length) const {
  if (description_.numeric) {
    const double a = AsNumber(entry_key), b = AsNumber(key);
    return a < b ? -1 : (a > b ? 1 : 0);
  }
  return CompareBytes(entry_key, key, length);
}

uint32_t Index::Search(const uint8_t* node, uint32_t count, const uint8_t* key, size_t length,
                       bool after_equal) const {
  uint32_t low = 0, high = count;
  while (low < high) {
    const uint32_t mid = low + (high - low) / 2;
    const int c = Compare(KeyOf(Entry(node, mid)), key, length);
    if (c < 0 || (after_equal && c == 0)) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return low;
}

int16_t Index::Descend(const uint8_t* key, size_t length, bool after_equal) {
  sought_version_ = UINT64_MAX;  // the way down is another one now
  if (DescendFromFinger(key, length, after_equal)) return status::kOk;
  finger_shape_ = UINT64_MAX;
  finger_.clear();
  uint32_t page = root_;
  for (;;) {
    if (finger_.size() >= leaf_levels_) return status::kNotAnIndex;
    const uint8_t* node = nullptr;
    if (const int16_t s = Load(page, node); s != status::kOk) return s;
    const uint32_t n = KeyCount(node);
    const uint32_t i = Search(node, n, key, length, after_equal);
    finger_.push_back({page, i, n});
    if (IsLeaf(node)) {
      if (finger_.size() != leaf_levels_) return status::kNotAnIndex;
      if (written_here_) finger_shape_ = shape_;
      return status::kOk;
    }
    page = ChildOf(Entry(node, i));
  }
}

// The leaf of the last descent holds the place of key when key lies between the bounds
// its ancestors give it: the key before the child taken, and the child's own key, in the
// nearest ancestor that has each. A search of the tree from its root then ends there too.
bool Index::DescendFromFinger(const uint8_t* key, size_t length, bool after_equal) {
  if (finger_shape_ != shape_ || finger_.size() != leaf_levels_) return false;
  bool low_known = false, high_known = false;
  for (size_t level = finger_.size() - 1; level-- > 0 && !(low_known && high_known);) {
    const Level& at = finger_[level];
    const uint8_t* node = nullptr;
    if (Load(at.page, node) != status::kOk) return false;
    if (!low_known && at.index > 0) {
      const int c = Compare(KeyOf(Entry(node, at.index - 1)), key, length);
      if (after_equal ? c > 0 : c >= 0) return false;
      low_known = true;
    }
    if (!high_known && at.index < KeyCount(node)) {
      const int c = Compare(KeyOf(Entry(node, at.index)), key, length);
      if (after_equal ? c <= 0 : c < 0) return false;
      high_known = true;
    }
  }
  const uint8_t* leaf = nullptr;
  if (Load(finger_.back().page, leaf) != status::kOk || !IsLeaf(leaf)) return false;
  const uint32_t n = KeyCount(leaf);
  finger_.back().index = Search(leaf, n, key, length, after_equal);
  finger_.back().count = n;
  return true;
}

bool Index::Visit(uint32_t page) {
  if (visited_.size() < page_count_) visited_.resize(page_count_, 0);
  if (visited_[page] == walk_) return false;
  visited_[page] = walk_;
  return true;
}

int16_t Index::Settle(std::vector<Level>& path, bool walking, size_t& loads_left) {
  for (;; --loads_left) {
    if (path.empty()) return status::kEndOfIndex;
    if (loads_left == 0) return status::kNotAnIndex;
    Level& top = path.back();
    const uint8_t* node = nullptr;
    if (const int16_t s = Load(top.page, node); s != status::kOk) return s;
    const uint32_t n = KeyCount(node);
    top.count = n;
    if (IsLeaf(node)) {
      if (path.size() != leaf_levels_) return status::kNotAnIndex;
      if (top.index < n) return status::kOk;
    } else if (top.index <= n) {
      if (path.size() >= leaf_levels_) return status::kNotAnIndex;
      const uint32_t child = ChildOf(Entry(node, top.index));
      if (child == 0 || child >= page_count_) return status::kNotAnIndex;
      if (walking && !Visit(child)) return status::kNotAnIndex;  // a loop between pages
      path.push_back({child, 0, 0});
      continue;
    }
    path.pop_back();
    if (path.empty()) return status::kEndOfIndex;
    ++path.back().index;
  }
}

uint32_t Index::CurrentRecord() const {
  return position_ == Position::At && position_version_ == version_ ? position_record_ : 0;
}

void Index::PeekRecords(size_t skip, size_t max, std::vector<uint32_t>& records) {
  records.clear();
  if (CurrentRecord() == 0) return;
  peek_path_ = path_;
  // Enough for any sound tree, whose every leaf holds an entry. A damaged one must not
  // make a look ahead long: it stops, and the walk reports the damage when it gets there.
  size_t loads_left = 2 * leaf_levels_ * (skip + max + 1);
  while (records.size() < max) {
    if (Settle(peek_path_, false, loads_left) != status::kOk) return;
    Level& leaf = peek_path_.back();
    const uint8_t* node = nullptr;
    if (Load(leaf.page, node) != status::kOk) return;
    const uint32_t passed = static_cast<uint32_t>(std::min<size_t>(skip, leaf.count - leaf.index));
    leaf.index += passed;
    skip -= passed;
    for (; leaf.index < leaf.count && records.size() < max; ++leaf.index) {
      records.push_back(RecordOf(Entry(node, leaf.index)));
    }
  }
}

int16_t Index::Deliver(std::string& key, double& record) {
  const uint8_t* node = nullptr;
  if (const int16_t s = Load(path_.back().page, node); s != status::kOk) return s;
  const uint8_t* entry = Entry(node, path_.back().index);
  position_record_ = RecordOf(entry);
  std::memcpy(position_key_.data(), KeyOf(entry), description_.key_length);
  position_ = Position::At;
  position_version_ = version_;
  record = position_record_;
  if (description_.numeric) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", AsNumber(KeyOf(entry)));
    key = text;
  } else {
    key.assign(reinterpret_cast<const char*>(KeyOf(entry)), description_.key_length);
  }
  return status::kOk;
}

// The tree changed since the position was taken: find the entry again.
int16_t Index::Reposition() {
  ++walk_;  // the pages of the walk so far may have changed: count them afresh
  if (const int16_t s = Descend(position_key_.data(), description_.key_length, false);
      s != status::kOk) {
    return s;
  }
  path_ = finger_;
  size_t loads_left = LoadBound();  // for the whole search, over equal keys too
  for (;;) {
    if (const int16_t s = Settle(path_, false, loads_left); s != status::kOk) return s;
    const uint8_t* node = nullptr;
    if (const int16_t s = Load(path_.back().page, node); s != status::kOk) return s;
    const uint8_t* entry = Entry(node, path_.back().index);
    if (Compare(KeyOf(entry), position_key_.data(), description_.key_length) != 0) {
      --path_.back().index;  // gone: the next entry is where the walk goes on
      return status::kOk;
    }
    if (RecordOf(entry) == position_record_) return status::kOk;
    ++path_.back().index;
  }
}

int16_t Index::Seek(std::string& key, double& record, int16_t mode) {
  if (mode != -2 && mode != 0 && mode != 1) return status::kMode;
  int16_t s = status::kOk;
  if (mode == 0) {
    Key sought;  // the first length bytes are used
    size_t length = 0;
    if ((s = MakeKey(key, true, sought, length)) != status::kOk) return s;
    position_ = Position::None;
    ++walk_;
    if ((s = Descend(sought.data(), length, false)) == status::kOk) {
      if (length == description_.key_length) {
        std::memcpy(sought_key_.data(), sought.data(), length);
        sought_version_ = version_;
      }
      path_ = finger_;
      s = Settle(false);
    }
    if (s == status::kEndOfIndex) return status::kNotFound;
    if (s != status::kOk) return s;
    const uint8_t* node = nullptr;
    if ((s = Load(path_.back().page, node)) != status::kOk) return s;
    if (Compare(KeyOf(Entry(node, path_.back().index)), sought.data(), length) != 0) {
      return status::kNotFound;
    }
    return Deliver(key, record);
  }
  if (mode == -2 || position_ == Position::None) {
    ++walk_;  // a new walk: no page entered yet
    path_.assign(1, Level{root_, 0, 0});
    Visit(root_);
  } else if (position_ == Position::End) {
    return status::kEndOfIndex;
  } else {
    if (position_version_ != version_ && (s = Reposition()) != status::kOk) {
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

void Index::PutEntry(uint8_t* at, uint32_t child, uint32_t record, const uint8_t* key) const {
  Put32(at + ndx::kChild, child);
  Put32(at + ndx::kRecord, record);
  std::memcpy(KeyOf(at), key, description_.key_length);
  std::memset(KeyOf(at) + description_.key_length, 0,
              entry_size_ - ndx::kKey - description_.key_length);
}

uint32_t Index::AllocatePage() {
  header_changed_ = true;
  return page_count_++;
}

int16_t Index::Add(const std::string& key_text, double record) {
  Key key;  // the first length bytes are used
  size_t length = 0;
  if (const int16_t s = MakeKey(key_text, false, key, length); s != status::kOk) return s;
  uint32_t number = 0;
  if (!RecordNumber(record, number) || number == 0) return status::kRecordNumber;
  if (!writable_) return StatusForErrno(EACCES, true);
  // The way down of the last seek is the way to insert the key it sought (the merge
  // seeks a company, then adds it): unless the tree changed since, it is taken again.
  const bool sought = description_.unique && sought_version_ == version_ &&
                      std::memcmp(sought_key_.data(), key.data(), length) == 0;
  if (!sought) {
    // Equal keys of a non-unique index go after the ones already there.
    if (const int16_t s = Descend(key.data(), length, !description_.unique); s != status::kOk) {
      return s;
    }
  }
  const Level leaf = finger_.back();
  const uint8_t* node = nullptr;
  if (const int16_t s = Load(leaf.page, node); s != status::kOk) return s;
  if (description_.unique && leaf.index < leaf.count &&
      Compare(KeyOf(Entry(node, leaf.index)), key.data(), length) == 0) {
    return status::kDuplicateKey;
  }
  ++version_;
  // Keys arriving in order fill the rightmost pages completely instead of halving them.
  bool append = true;
  for (const Level& l : finger_) append = append && l.index == l.count;
  const uint32_t i = leaf.index, n = leaf.count, e = entry_size_;
  if (n < max_keys_) {
    uint8_t* page = nullptr;
    if (const int16_t s = cache_.Modify(*this, id_, leaf.page, page); s != status::kOk) return s;
    std::memmove(Entry(page, i + 1), Entry(page, i), static_cast<size_t>(n - i) * e);
    PutEntry(Entry(page, i), 0, number, key.data());
    SetKeyCount(page, n + 1);
    return status::kOk;
  }
  std::array<uint8_t, 2 * kPageSize> all{};
  std::memcpy(all.data(), Entry(node, 0), static_cast<size_t>(i) * e);
  PutEntry(all.data() + static_cast<size_t>(i) * e, 0, number, key.data());
  std::memcpy(all.data() + static_cast<size_t>(i + 1) * e, Entry(node, i),
              static_cast<size_t>(n - i) * e);
  const uint32_t total = n + 1;
  if (!append) {
    bool shifted = false;
    if (const int16_t s = ShiftIntoRightSibling(all.data(), total, shifted); s != status::kOk) {
      return s;
    }
    if (shifted) return status::kOk;
  }
  ++shape_;
  const uint32_t left_count = append ? n : (total + 1) / 2;
  const uint32_t left_page = AllocatePage();
  uint8_t* page = nullptr;
  if (const int16_t s = cache_.Fresh(*this, id_, left_page, page); s != status::kOk) return s;
  SetKeyCount(page, left_count);
  std::memcpy(Entry(page, 0), all.data(), static_cast<size_t>(left_count) * e);
  if (const int16_t s = cache_.Modify(*this, id_, leaf.page, page); s != status::kOk) return s;
  std::memset(page, 0, kPageSize);
  SetKeyCount(page, total - left_count);
  std::memcpy(Entry(page, 0), all.data() + static_cast<size_t>(left_count) * e,
              static_cast<size_t>(total - left_count) * e);
  Key separator{};
  std::memcpy(separator.data(), KeyOf(all.data() + static_cast<size_t>(left_count - 1) * e),
              description_.key_length);
  return InsertIntoParent(finger_.size() - 1, left_page, separator.data(), append);
}

// A full leaf whose right sibling (under the same parent) has room gives it its highest
// entry instead of splitting: pages stay fuller, so the file is smaller and more of it
// fits in the cache. all holds the leaf's entries with the new one, total of them.
int16_t Index::ShiftIntoRightSibling(const uint8_t* all, uint32_t total, bool& shifted) {
  shifted = false;
  if (finger_.size() < 2) return status::kOk;
  const Level leaf = finger_.back();
  const Level parent = finger_[finger_.size() - 2];
  if (parent.index >= parent.count) return status::kOk;  // the parent's last child
  const uint8_t* node = nullptr;
  if (const int16_t s = Load(parent.page, node); s != status::kOk) return s;
  const uint32_t sibling = ChildOf(Entry(node, parent.index + 1));
  if (const int16_t s = Load(sibling, node); s != status::kOk) return s;
  const uint32_t m = KeyCount(node);
  if (!IsLeaf(node) || m >= max_keys_) return status::kOk;
  const uint32_t e = entry_size_;
  ++shape_;
  uint8_t* page = nullptr;
  if (const int16_t s = cache_.Modify(*this, id_, sibling, page); s != status::kOk) return s;
  std::memmove(Entry(page, 1), Entry(page, 0), static_cast<size_t>(m) * e);
  std::memcpy(Entry(page, 0), all + static_cast<size_t>(total - 1) * e, e);
  SetKeyCount(page, m + 1);
  if (const int16_t s = cache_.Modify(*this, id_, leaf.page, page); s != status::kOk) return s;
  std::memcpy(Entry(page, 0), all, static_cast<size_t>(total - 1) * e);
  SetKeyCount(page, total - 1);
  // The leaf's highest key is another one now, and so is its parent's entry for it.
  if (const int16_t s = cache_.Modify(*this, id_, parent.page, page); s != status::kOk) return s;
  std::memcpy(KeyOf(Entry(page, parent.index)), KeyOf(all + static_cast<size_t>(total - 2) * e),
              description_.key_length);
  shifted = true;
  return status::kOk;
}

// The node at path_[level] was split: its lower part went to left_page, whose highest key
// is separator. Puts the new child into the parent, splitting further as needed.
int16_t Index::InsertIntoParent(size_t level, uint32_t left_page, const uint8_t* separator,
                                bool append) {
  const uint32_t e = entry_size_;
  if (level == 0) {
    const uint32_t new_root = AllocatePage();
    uint8_t* page = nullptr;
    if (const int16_t s = cache_.Fresh(*this, id_, new_root, page); s != status::kOk) return s;
    SetKeyCount(page, 1);
    PutEntry(Entry(page, 0), left_page, 0, separator);
    Put32(Entry(page, 1) + ndx::kChild, root_);
    root_ = new_root;
    ++leaf_levels_;
    return status::kOk;
  }
  const Level parent = finger_[level - 1];
  const uint32_t c = parent.index, n = parent.count;
  if (n < max_keys_) {
    uint8_t* page = nullptr;
    if (const int16_t s = cache_.Modify(*this, id_, parent.page, page); s != status::kOk) return s;
    // The last child has only its page.
    Put32(Entry(page, n + 1) + ndx::kChild, ChildOf(Entry(page, n)));
    std::memmove(Entry(page, c + 1), Entry(page, c), static_cast<size_t>(n - c) * e);
    PutEntry(Entry(page, c), left_page, 0, separator);
    SetKeyCount(page, n + 1);
    return status::kOk;
  }
  const uint8_t* node = nullptr;
  if (const int16_t s = Load(parent.page, node); s != status::kOk) return s;
  // All n + 1 keys in order, then the last child's page.
  std::array<uint8_t, 3 * kPageSize> all{};
  std::memcpy(all.data(), Entry(node, 0), static_cast<size_t>(c) * e);
  PutEntry(all.data() + static_cast<size_t>(c) * e, left_page, 0, separator);
  std::memcpy(all.data() + static_cast<size_t>(c + 1) * e, Entry(node, c),
              static_cast<size_t>(n - c) * e);
  const uint32_t total = n + 1;
  Put32(all.data() + static_cast<size_t>(total) * e + ndx::kChild, ChildOf(Entry(node, n)));
  const uint32_t left_count = append ? max_keys_ - 1 : total / 2;
  const uint8_t* middle = all.data() + static_cast<size_t>(left_count) * e;
  Key promoted{};
  std::memcpy(promoted.data(), KeyOf(middle), description_.key_length);
  const uint32_t new_left = AllocatePage();
  uint8_t* page = nullptr;
  if (const int16_t s = cache_.Fresh(*this, id_, new_left, page); s != status::kOk) return s;
  SetKeyCount(page, left_count);
  std::memcpy(Entry(page, 0), all.data(), static_cast<size_t>(left_count) * e);
  Put32(Entry(page, left_count) + ndx::kChild, ChildOf(middle));
  if (const int16_t s = cache_.Modify(*this, id_, parent.page, page); s != status::kOk) return s;
  std::memset(page, 0, kPageSize);
  const uint32_t right_count = total - left_count - 1;
  SetKeyCount(page, right_count);
  std::memcpy(Entry(page, 0), middle + e, static_cast<size_t>(right_count) * e);
  Put32(Entry(page, right_count) + ndx::kChild,
        ChildOf(all.data() + static_cast<size_t>(total) * e));
  return InsertIntoParent(level - 1, new_left, promoted.data(), append);
}

int16_t Index::Close() {
  int16_t result = cache_.Flush(id_);
  if (header_changed_ && result == status::kOk) {
    Put32(header_.data() + ndx::kRoot, root_);
    Put32(header_.data() + ndx::kPageCount, page_count_);
    result = WriteStatus(*file_, header_.data(), kPageSize, 0);
    pages_written_ = true;
  }
  if (pages_written_ && result == status::kOk) {
    if (const int err = file_->Sync(); err != 0) result = StatusForErrno(err, true);
  }
  cache_.Forget(id_);
  if (const int err = file_->Close(); err != 0 && result == status::kOk) {
    result = StatusForErrno(err, true);
  }
  return result;
}

}  // namespace jb::dbase

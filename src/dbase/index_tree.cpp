/*
 * Creates, opens, grows and closes one index file. Nodes are read and changed through the shared
 * page cache, which is called with this tree and its id, while the root, page count and depth are
 * kept in members and the first two reach the header in Close. Insert takes a way down that was
 * found in the present version of the tree; a full leaf first tries to pass an entry to its right
 * sibling, then splits, and InsertIntoParent carries the split upwards. The version number rises
 * with each insert that goes ahead, the shape number only when entries move between nodes.
 */
#include "dbase/index_tree.h"

#include <cstdio>
#include <cstdlib>

#include "dbase/bytes.h"

namespace jb::dbase {
namespace {

constexpr size_t kMaxKeyLength = 100;
constexpr size_t kMaxReadKeyLength = 240;  // longer keys of other writers still read
// Bounds the descent in Open, so that first children pointing in a loop end as not an index.
constexpr size_t kMaxLevels = 64;

using ndx::ChildOf;
using ndx::IsLeaf;
using ndx::KeyCount;
using ndx::KeyOf;
using ndx::SetKeyCount;

}  // namespace

int16_t IndexTree::Create(pc::FileSystem& file_system, const std::string& name,
                          const IndexDescription& d) {
  if (d.expression.size() > ndx::kMaxExpression) return status::kExpressionTooLong;
  // A numeric key is stored as a double, hence the fixed 8 bytes.
  if (d.key_length < 1 || d.key_length > kMaxKeyLength || (d.numeric && d.key_length != 8)) {
    return status::kKeyLength;
  }
  if (const int err = file_system.Open(name, pc::OpenMode::CreateReplace, file_); err != 0) {
    return StatusForErrno(err, true);
  }
  description_ = d;
  // For a key length of 10, 10 + 8 rounds up to an entry of 20 bytes, and 509 / 20 gives 25 keys.
  // With the count and the last child's page that fills 4 + 500 + 4 = 508 bytes of the 512.
  entry_size_ = ndx::EntrySizeFor(d.key_length);
  max_keys_ = ndx::MaxKeysFor(entry_size_);
  leaf_levels_ = 1;
  uint8_t* h = header_.data();
  Put32(h + ndx::kRoot, root_);
  Put32(h + ndx::kPageCount, page_count_);
  Put16(h + ndx::kKeyLength, d.key_length);
  Put16(h + ndx::kMaxKeys, static_cast<uint16_t>(max_keys_));
  Put16(h + ndx::kKeyType, d.numeric ? 1 : 0);
  Put16(h + ndx::kEntrySize, static_cast<uint16_t>(entry_size_));
  h[ndx::kUnique] = d.unique ? 0xFF : 0x00;
  std::memcpy(h + ndx::kExpression, d.expression.data(), d.expression.size());
  // A page of zeros is already a valid empty leaf: its key count is 0, and its first entry's child
  // is 0, which is what IsLeaf tests.
  std::array<uint8_t, 2 * kPageSize> start{};
  std::memcpy(start.data(), h, kPageSize);  // page 1 is the empty root leaf
  if (const int16_t s = WriteStatus(*file_, start.data(), start.size(), 0); s != status::kOk) {
    file_->Close();
    return s;
  }
  // Makes Close sync the file even if no key is added.
  pages_written_ = true;
  written_here_ = true;
  mapped_ = file_->MapForReads();  // pages that leave the cache are read back
  return status::kOk;
}

int16_t IndexTree::Open(pc::FileSystem& file_system, const std::string& name) {
  if (const int16_t s = OpenStatus(file_system, name, file_, writable_); s != status::kOk) {
    return s;
  }
  mapped_ = file_->MapForReads();
  if (mapped_ && !writable_) {
    passing_ = true;
    passing_pages_ = std::make_unique<std::array<PassingPage, kPassingSlots>>();
  }
  uint64_t size = 0;
  if (const int e = file_->Size(size); e != 0) return StatusForErrno(e, false);
  if (size < 2 * kPageSize) return status::kNotAnIndex;
  size_t got = 0;
  if (const int e = file_->ReadAt(header_.data(), kPageSize, 0, got); e != 0) {
    return StatusForErrno(e, false);
  }
  if (got != kPageSize) return status::kNotAnIndex;
  const uint8_t* h = header_.data();
  root_ = Get32(h + ndx::kRoot);
  page_count_ = Get32(h + ndx::kPageCount);
  const uint16_t key_length = Get16(h + ndx::kKeyLength);
  max_keys_ = Get16(h + ndx::kMaxKeys);
  const uint16_t key_type = Get16(h + ndx::kKeyType);
  entry_size_ = Get16(h + ndx::kEntrySize);
  // Rounded up, so a last page written short still counts: 1300 bytes are 3 pages.
  const uint64_t pages_in_file = (size + kPageSize - 1) / kPageSize;
  // The limits that later page arithmetic relies on. An entry must hold its key, and max_keys_
  // entries plus one more page number must fit in a page, so that reading the last child of a full
  // node stays inside it.
  const bool sane = key_length >= 1 && key_length <= kMaxReadKeyLength && key_type <= 1 &&
                    (key_type == 0 || key_length == 8) && entry_size_ >= ndx::kKey + key_length &&
                    max_keys_ >= 2 &&
                    // n keys and the last child's page
                    ndx::kEntries + max_keys_ * entry_size_ + 4 <= kPageSize && page_count_ >= 2 &&
                    page_count_ <= pages_in_file && root_ >= 1 && root_ < page_count_;
  if (!sane) return status::kNotAnIndex;
  description_.key_length = key_length;
  description_.numeric = key_type == 1;
  description_.unique = h[ndx::kUnique] != 0;
  for (size_t i = ndx::kExpression; i < kPageSize && h[i] != 0; ++i) {
    description_.expression += static_cast<char>(h[i]);
  }
  // Follows the first children down to learn the leaf depth, which the cursor then demands of each
  // leaf it reaches.
  uint32_t page = root_;
  for (;;) {
    if (++leaf_levels_ > kMaxLevels) return status::kNotAnIndex;
    const uint8_t* node = nullptr;
    if (const int16_t s = Load(page, node); s != status::kOk) {
      cache_.Forget(id_);
      return s;
    }
    if (IsLeaf(node)) break;
    page = ChildOf(node + ndx::kEntries);
  }
  return status::kOk;
}

int16_t IndexTree::ReadPages(uint32_t first, uint8_t* data, uint32_t count, uint32_t& got) {
  got = 0;
  // first must be below page_count_, or the unsigned difference wraps. With 10 pages, a read of 4
  // from page 8 is cut to 2.
  if (count > page_count_ - first) count = page_count_ - first;  // no page past the count
  if (mapped_) count = 1;  // a copy a page costs what a copy of more would
  size_t bytes = 0;
  if (const int err = file_->ReadAt(data, static_cast<size_t>(count) * kPageSize,
                                    static_cast<uint64_t>(first) * kPageSize, bytes);
      err != 0) {
    return StatusForErrno(err, false);
  }
  if (bytes == 0) return status::kNotAnIndex;
  // A read of 700 bytes counts as 2 pages, and the missing 324 bytes become zeros.
  got = static_cast<uint32_t>((bytes + kPageSize - 1) / kPageSize);
  std::memset(data + bytes, 0, got * kPageSize - bytes);  // a last page written short
  return status::kOk;
}

// Each page has one slot it can be in, by its remainder, so node holds good only until another
// page with the same remainder is copied. Slot page 0 means empty, as page 0 is the header and no
// node. It is set before the read so that a failed one does not leave the slot claiming its old
// page.
int16_t IndexTree::Copy(uint32_t page, const uint8_t*& node) {
  PassingPage& slot = (*passing_pages_)[page % kPassingSlots];
  if (slot.page != page) {
    uint32_t got = 0;
    slot.page = 0;
    if (const int16_t s = ReadPages(page, slot.bytes.data(), 1, got); s != status::kOk) return s;
    slot.page = page;
  }
  node = slot.bytes.data();
  return status::kOk;
}

int16_t IndexTree::WritePages(uint32_t first, const uint8_t* data, uint32_t count) {
  pages_written_ = true;
  return WriteStatus(*file_, data, static_cast<size_t>(count) * kPageSize,
                     static_cast<uint64_t>(first) * kPageSize);
}

// With prefix, a shorter text is allowed and length says how many bytes count: AB in an index of
// 10-byte keys gives 2. A numeric index ignores prefix and yields 8 bytes; text that is no number
// becomes 0, as strtod has it.
int16_t IndexTree::MakeKey(const std::string& text, bool prefix, IndexKey& key,
                           size_t& length) const {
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

// Fifteen significant digits bring a decimal text back as it was written, so 0.1 reads 0.1. A
// character key comes back at its full length, padding included.
void IndexTree::KeyText(const uint8_t* key, std::string& text) const {
  if (description_.numeric) {
    char number[32];
    std::snprintf(number, sizeof number, "%.15g", AsNumber(key));
    text = number;
  } else {
    text.assign(reinterpret_cast<const char*>(key), description_.key_length);
  }
}

void IndexTree::PutEntry(uint8_t* at, uint32_t child, uint32_t record, const uint8_t* key) const {
  Put32(at + ndx::kChild, child);
  Put32(at + ndx::kRecord, record);
  std::memcpy(KeyOf(at), key, description_.key_length);
  std::memset(KeyOf(at) + description_.key_length, 0,
              entry_size_ - ndx::kKey - description_.key_length);
}

// The new page's number is the old count: with pages 0 and 1 in use it returns 2. The flag also
// covers a new root, since a root changes only after a page was allocated for it.
uint32_t IndexTree::AllocatePage() {
  header_changed_ = true;
  return page_count_++;
}

int16_t IndexTree::Insert(const TreePath& way, const uint8_t* key, uint32_t record) {
  const TreeLevel leaf = way.back();
  const size_t length = description_.numeric ? sizeof(double) : description_.key_length;
  const uint8_t* node = nullptr;
  if (const int16_t s = Load(leaf.page, node); s != status::kOk) return s;
  // The way must lead to the first key not below the new one here, so that an equal key stands
  // exactly at leaf.index.
  if (description_.unique && leaf.index < leaf.count &&
      Compare(KeyOf(Entry(node, leaf.index)), key, length) == 0) {
    return status::kDuplicateKey;
  }
  // Raised before the first page changes, so ways and walk positions taken earlier count as stale
  // even if a later step fails.
  ++version_;
  bool append = true;
  // True only when the way is the last one at each level, so the key goes behind all others in the
  // tree.
  for (const TreeLevel& l : way) append = append && l.index == l.count;
  const uint32_t i = leaf.index, n = leaf.count, e = entry_size_;
  if (n < max_keys_) {
    uint8_t* page = nullptr;
    if (const int16_t s = cache_.Modify(*this, id_, leaf.page, page); s != status::kOk) return s;
    std::memmove(Entry(page, i + 1), Entry(page, i), static_cast<size_t>(n - i) * e);
    PutEntry(Entry(page, i), 0, record, key);
    SetKeyCount(page, n + 1);
    // The shape number stays as it was: no key in a parent changed, so the finger's bounds still
    // hold.
    return status::kOk;
  }
  std::array<uint8_t, 2 * kPageSize> all{};
  std::memcpy(all.data(), Entry(node, 0), static_cast<size_t>(i) * e);
  PutEntry(all.data() + static_cast<size_t>(i) * e, 0, record, key);
  std::memcpy(all.data() + static_cast<size_t>(i + 1) * e, Entry(node, i),
              static_cast<size_t>(n - i) * e);
  const uint32_t total = n + 1;
  if (!append) {
    bool shifted = false;
    if (const int16_t s = ShiftIntoRightSibling(way, all.data(), total, shifted);
        s != status::kOk) {
      return s;
    }
    if (shifted) return status::kOk;
  }
  ++shape_;
  // Keys added in ascending order leave full leaves behind: with 25 keys a node, the 26 entries
  // split 25 and 1. Elsewhere they split 13 and 13, which leaves room on both sides.
  const uint32_t left_count = append ? n : (total + 1) / 2;
  // The new page takes the lower part and the old page keeps the upper one. The parent's entry for
  // the old page, or its bare last child, therefore stays right and only one entry has to be added
  // before it.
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
  IndexKey separator{};
  std::memcpy(separator.data(), KeyOf(all.data() + static_cast<size_t>(left_count - 1) * e),
              description_.key_length);
  return InsertIntoParent(way, way.size() - 1, left_page, separator.data(), append);
}

// A full leaf whose right sibling (under the same parent) has room gives it its highest
// entry instead of splitting: pages stay fuller, so the file is smaller and more of it
// fits in the cache. all holds the leaf's entries with the new one, total of them.
int16_t IndexTree::ShiftIntoRightSibling(const TreePath& way, const uint8_t* all, uint32_t total,
                                         bool& shifted) {
  shifted = false;
  if (way.size() < 2) return status::kOk;
  const TreeLevel leaf = way.back();
  const TreeLevel parent = way[way.size() - 2];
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
  // With 3 keys a node, adding 15 to 10, 20, 30 beside a sibling 40, 50 makes the sibling 30, 40,
  // 50 and the leaf 10, 15, 20; the parent's key for the leaf drops from 30 to 20. Nodes higher up
  // need no change, as both leaves hang under the same parent.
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

// The node at way[level] was split: its lower part went to left_page, whose highest key
// is separator. Puts the new child into the parent, splitting further as needed.
int16_t IndexTree::InsertIntoParent(const TreePath& way, size_t level, uint32_t left_page,
                                    const uint8_t* separator, bool append) {
  const uint32_t e = entry_size_;
  // The root itself was split, so the tree grows by a level: the new root has one key for the
  // lower part, and the old root page becomes its last child.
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
  const TreeLevel parent = way[level - 1];
  const uint32_t c = parent.index, n = parent.count;
  if (n < max_keys_) {
    uint8_t* page = nullptr;
    if (const int16_t s = cache_.Modify(*this, id_, parent.page, page); s != status::kOk) return s;
    // The last child has only its page.
    Put32(Entry(page, n + 1) + ndx::kChild, ChildOf(Entry(page, n)));
    // The split child moves up one entry with its old key, and the lower part takes its place.
    // Splitting page 4 in 20:3, 40:4, last 5 with separator 30 and new page 9 gives 20:3, 30:9,
    // 40:4, last 5. If the last child was split, nothing moves and the new entry overwrites its
    // place, which is why its page was copied on first.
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
  // One key goes up, and the rest are shared out. With 31 keys a node there are 32: appending
  // leaves 30 on the left and 1 on the right, otherwise 16 and 15. Since max_keys_ is at least 2,
  // neither side is left without a key.
  const uint32_t left_count = append ? max_keys_ - 1 : total / 2;
  const uint8_t* middle = all.data() + static_cast<size_t>(left_count) * e;
  IndexKey promoted{};
  std::memcpy(promoted.data(), KeyOf(middle), description_.key_length);
  const uint32_t new_left = AllocatePage();
  uint8_t* page = nullptr;
  if (const int16_t s = cache_.Fresh(*this, id_, new_left, page); s != status::kOk) return s;
  SetKeyCount(page, left_count);
  std::memcpy(Entry(page, 0), all.data(), static_cast<size_t>(left_count) * e);
  // The middle entry's key goes up to the parent, but its child stays as the left node's last
  // child, which needs no key of its own.
  Put32(Entry(page, left_count) + ndx::kChild, ChildOf(middle));
  if (const int16_t s = cache_.Modify(*this, id_, parent.page, page); s != status::kOk) return s;
  std::memset(page, 0, kPageSize);
  const uint32_t right_count = total - left_count - 1;
  SetKeyCount(page, right_count);
  std::memcpy(Entry(page, 0), middle + e, static_cast<size_t>(right_count) * e);
  Put32(Entry(page, right_count) + ndx::kChild,
        ChildOf(all.data() + static_cast<size_t>(total) * e));
  return InsertIntoParent(way, level - 1, new_left, promoted.data(), append);
}

// The header is written only after the changed pages went out, so after a failed flush the file
// keeps its former root and page count. The file is closed whatever happened before, and the first
// error is the one returned.
int16_t IndexTree::Close() {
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

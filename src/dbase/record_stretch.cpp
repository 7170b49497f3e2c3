#include "dbase/record_stretch.h"

#include <algorithm>

#include "dbase/status.h"

namespace jb::dbase {
namespace {

// Records close together in the file come in one read with what lies between them: a
// short gap costs less to read than a read of its own (a few kilobytes copy in about the
// time the system takes for a read).
constexpr uint64_t kGap = 4096;
// Reads handed to the system at a time, and the buffers they fill: a system call for a
// few hundred records. A read fills at most as many buffers as preadv takes at once.
constexpr size_t kPiecesAtOnce = 256;
constexpr size_t kBuffersAtOnce = 4096;
constexpr size_t kBuffersPerPiece = 64;

// By record number, in two passes of 16 bits each (one for numbers below 65536): for the
// tens of thousands read ahead at a time this is several times quicker than comparing.
void SortByNumber(std::vector<std::pair<uint32_t, uint32_t>>& items,
                  std::vector<std::pair<uint32_t, uint32_t>>& spare,
                  std::vector<uint32_t>& counts) {
  uint32_t highest = 0;
  for (const auto& item : items) highest = std::max(highest, item.first);
  spare.resize(items.size());
  for (unsigned shift = 0; shift < 32 && (highest >> shift) != 0; shift += 16) {
    counts.assign(65536, 0);
    for (const auto& item : items) ++counts[(item.first >> shift) & 0xFFFF];
    uint32_t at = 0;
    for (uint32_t& c : counts) at += std::exchange(c, at);
    for (const auto& item : items) spare[counts[(item.first >> shift) & 0xFFFF]++] = item;
    items.swap(spare);
  }
}

}  // namespace

RecordStretch::RecordStretch(std::span<uint8_t> memory, uint16_t record_length)
    : memory_(memory), record_length_(record_length) {
  const size_t capacity = Capacity();
  if (capacity == 0) return;
  numbers_.reserve(capacity);
  order_.reserve(capacity);
  spare_.reserve(capacity);
  counts_.reserve(65536);
  pieces_.reserve(kPiecesAtOnce);
  buffers_.reserve(kBuffersAtOnce);  // never more: the pieces point into it
  gaps_.resize(kGap);
}

int16_t RecordStretch::Read(const Table& table, uint32_t on_disk,
                            const std::vector<uint32_t>& numbers) {
  const size_t count = std::min(numbers.size(), Capacity());
  numbers_.assign(count, 0);  // 0 for a slot not read
  order_.clear();
  for (size_t i = 0; i < count; ++i) {
    if (numbers[i] >= 1 && numbers[i] <= on_disk) {
      order_.emplace_back(numbers[i], static_cast<uint32_t>(i));
    }
  }
  SortByNumber(order_, spare_, counts_);
  const size_t length = record_length_;
  const uint64_t gap = kGap / length;  // in records
  pieces_.clear();
  buffers_.clear();
  uint32_t last = 0;  // the record that ends the last piece
  size_t first_buffer = 0;
  for (const auto& [number, at] : order_) {
    uint8_t* slot = memory_.data() + size_t{at} * length;
    iovec* end = buffers_.empty() ? nullptr : &buffers_.back();
    const uint64_t between = static_cast<uint64_t>(number) - last - 1;
    if (!pieces_.empty() && number == last + 1 &&
        static_cast<uint8_t*>(end->iov_base) + end->iov_len == slot) {
      end->iov_len += length;  // the next record into the next slot
    } else if (!pieces_.empty() && number > last && between <= gap &&
               buffers_.size() - first_buffer + 2 <= kBuffersPerPiece &&
               buffers_.size() + 2 <= kBuffersAtOnce) {
      if (between > 0) buffers_.push_back({gaps_.data(), static_cast<size_t>(between) * length});
      buffers_.push_back({slot, length});
    } else {
      if (pieces_.size() == kPiecesAtOnce || buffers_.size() + 2 > kBuffersAtOnce) {
        if (const int16_t s = table.ReadPieces(pieces_); s != status::kOk) return s;
        pieces_.clear();
        buffers_.clear();
      }
      first_buffer = buffers_.size();
      buffers_.push_back({slot, length});
      pieces_.push_back({table.RecordOffset(number), {}});
    }
    pieces_.back().buffers = {buffers_.data() + first_buffer, buffers_.size() - first_buffer};
    last = number;
  }
  if (!pieces_.empty()) {
    if (const int16_t s = table.ReadPieces(pieces_); s != status::kOk) return s;
  }
  for (const auto& [number, at] : order_) numbers_[at] = number;
  return status::kOk;
}

}  // namespace jb::dbase

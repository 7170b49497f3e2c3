#include "dbase/record_stretch.h"

#include <algorithm>
#include <cstring>

#include "dbase/status.h"

namespace jb::dbase {
namespace {

// Records close together in the file come in one read with what lies between them: a
// short gap costs less to read than a call of its own (a kilobyte copies in about the
// time a call takes).
constexpr uint64_t kGap = 1024;
constexpr size_t kScratchBytes = 32 * 1024;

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
  scratch_.resize(std::max<size_t>(kScratchBytes / record_length, 1) * record_length);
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
  const auto& order = order_;
  const uint16_t record_length = record_length_;
  const uint32_t room = static_cast<uint32_t>(scratch_.size() / record_length);
  const uint64_t gap = kGap / record_length;  // in records
  auto slot = [&](size_t j) { return memory_.data() + size_t{order[j].second} * record_length; };
  for (size_t j = 0; j < order.size();) {
    const uint32_t first = order[j].first;
    // Records one after another that go to slots one after another (a table written in
    // key order) are read straight into their slots.
    size_t e = j + 1;
    while (e < order.size() && order[e].first == order[e - 1].first + 1 &&
           order[e].second == order[e - 1].second + 1) {
      ++e;
    }
    bool straight = e > j + 1;
    if (!straight) {
      uint32_t last = first;
      for (; e < order.size(); ++e) {
        const uint32_t n = order[e].first;
        if (static_cast<uint64_t>(n - last) > gap + 1 || n - first >= room) break;
        last = n;
      }
      straight = e == j + 1;  // a record alone
    }
    if (straight) {
      if (const int16_t r = table.ReadRecords(first, static_cast<uint32_t>(e - j), slot(j));
          r != status::kOk) {
        return r;
      }
      j = e;
      continue;
    }
    const uint32_t last = order[e - 1].first;
    if (const int16_t r = table.ReadRecords(first, last - first + 1, scratch_.data());
        r != status::kOk) {
      return r;
    }
    for (; j < e; ++j) {
      std::memcpy(slot(j), scratch_.data() + size_t{order[j].first - first} * record_length,
                  record_length);
    }
  }
  for (const auto& [number, at] : order) numbers_[at] = number;
  return status::kOk;
}

}  // namespace jb::dbase

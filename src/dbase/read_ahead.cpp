#include "dbase/read_ahead.h"

#include <algorithm>
#include <cstring>

#include "dbase/status.h"

namespace jb::dbase {
namespace {

// Records close together in the file come in one read with what lies between them: a
// short gap costs less to read than a call of its own.
constexpr uint64_t kGap = 8192;
constexpr size_t kScratchBytes = 32 * 1024;

// By record number, in two passes of 16 bits each (one for numbers below 65536): for the
// tens of thousands read ahead at a time this is several times quicker than comparing.
void SortByNumber(std::vector<std::pair<uint32_t, uint32_t>>& items,
                  std::vector<std::pair<uint32_t, uint32_t>>& spare) {
  uint32_t highest = 0;
  for (const auto& item : items) highest = std::max(highest, item.first);
  spare.resize(items.size());
  std::vector<uint32_t> counts(65536);
  for (unsigned shift = 0; shift < 32 && (highest >> shift) != 0; shift += 16) {
    std::fill(counts.begin(), counts.end(), 0);
    for (const auto& item : items) ++counts[(item.first >> shift) & 0xFFFF];
    uint32_t at = 0;
    for (uint32_t& c : counts) at += std::exchange(c, at);
    for (const auto& item : items) spare[counts[(item.first >> shift) & 0xFFFF]++] = item;
    items.swap(spare);
  }
}

}  // namespace

ReadAhead::ReadAhead(std::span<uint8_t> memory, uint16_t record_length)
    : memory_(memory),
      record_length_(record_length),
      scratch_(std::max<size_t>(kScratchBytes / record_length, 1) * record_length) {
  numbers_.reserve(Capacity());
  order_.reserve(Capacity());
}

ptrdiff_t ReadAhead::Slot(uint32_t number) const {
  if (number == 0) return -1;
  if (next_ < numbers_.size() && numbers_[next_] == number) return static_cast<ptrdiff_t>(next_);
  if (last_ < numbers_.size() && numbers_[last_] == number) return static_cast<ptrdiff_t>(last_);
  return -1;
}

void ReadAhead::Serve(uint32_t number, std::string& buffer) {
  last_ = static_cast<size_t>(Slot(number));
  next_ = last_ + 1;
  SkipUnread();
  buffer.assign(reinterpret_cast<const char*>(memory_.data()) + last_ * record_length_,
                record_length_);
}

void ReadAhead::SkipUnread() {
  while (next_ < numbers_.size() && numbers_[next_] == 0) ++next_;
}

void ReadAhead::Clear() {
  numbers_.clear();
  next_ = 0;
  last_ = SIZE_MAX;
}

int16_t ReadAhead::Fill(Table& table, const std::vector<uint32_t>& numbers) {
  Clear();
  const size_t count = std::min(numbers.size(), Capacity());
  numbers_.assign(count, 0);  // 0 for a slot not read
  order_.clear();
  for (size_t i = 0; i < count; ++i) {
    if (numbers[i] >= 1 && numbers[i] <= table.RecordsOnDisk()) {
      order_.emplace_back(numbers[i], static_cast<uint32_t>(i));
    }
  }
  SortByNumber(order_, spare_);
  const uint32_t room = static_cast<uint32_t>(scratch_.size() / record_length_);
  const uint64_t gap = kGap / record_length_;  // in records
  for (size_t j = 0; j < order_.size();) {
    const uint32_t first = order_[j].first;
    uint32_t last = first;
    size_t e = j + 1;
    for (; e < order_.size(); ++e) {
      const uint32_t n = order_[e].first;
      if (static_cast<uint64_t>(n - last) > gap + 1 || n - first >= room) break;
      last = n;
    }
    if (const int16_t s = table.ReadRecords(first, last - first + 1, scratch_.data());
        s != status::kOk) {
      return s;
    }
    for (; j < e; ++j) {
      std::memcpy(memory_.data() + static_cast<size_t>(order_[j].second) * record_length_,
                  scratch_.data() + static_cast<size_t>(order_[j].first - first) * record_length_,
                  record_length_);
    }
  }
  for (const auto& [number, slot] : order_) numbers_[slot] = number;
  SkipUnread();
  return status::kOk;
}

}  // namespace jb::dbase

#include "dbase/read_ahead.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <system_error>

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

ReadAhead::ReadAhead(std::span<uint8_t> memory, uint16_t record_length, bool beside)
    : record_length_(record_length), beside_(beside) {
  const size_t records = memory.size() / record_length;
  const size_t first = beside ? records / 2 : records;
  halves_[0].memory = memory.first(first * record_length);
  halves_[1].memory = memory.subspan(first * record_length, (records - first) * record_length);
  for (Stretch& s : halves_) {
    const size_t capacity = s.memory.size() / record_length;
    if (capacity == 0) continue;
    s.numbers.reserve(capacity);
    s.order.reserve(capacity);
    s.spare.reserve(capacity);
    s.counts.reserve(65536);
    s.scratch.resize(std::max<size_t>(kScratchBytes / record_length, 1) * record_length);
  }
  if (beside) beside_numbers_.reserve(halves_[1].memory.size() / record_length);
}

ReadAhead::~ReadAhead() {
  WaitForBeside();
}

ptrdiff_t ReadAhead::Slot(uint32_t number) const {
  const std::vector<uint32_t>& numbers = serving_->numbers;
  if (number == 0) return -1;
  if (next_ < numbers.size() && numbers[next_] == number) return static_cast<ptrdiff_t>(next_);
  if (last_ < numbers.size() && numbers[last_] == number) return static_cast<ptrdiff_t>(last_);
  return -1;
}

void ReadAhead::Serve(uint32_t number, std::string& buffer) {
  last_ = static_cast<size_t>(Slot(number));
  next_ = last_ + 1;
  SkipUnread();
  buffer.assign(reinterpret_cast<const char*>(serving_->memory.data()) + last_ * record_length_,
                record_length_);
}

void ReadAhead::SkipUnread() {
  const std::vector<uint32_t>& numbers = serving_->numbers;
  while (next_ < numbers.size() && numbers[next_] == 0) ++next_;
}

void ReadAhead::StartServing() {
  next_ = 0;
  last_ = SIZE_MAX;
  SkipUnread();
}

void ReadAhead::WaitForBeside() {
  if (reader_.joinable()) reader_.join();
}

void ReadAhead::Clear() {
  WaitForBeside();
  beside_read_ = false;
  serving_->numbers.clear();
  StartServing();
}

int16_t ReadAhead::Fill(Table& table, const std::vector<uint32_t>& numbers) {
  // What was read beside belongs after a stretch that is no longer the one handed out.
  Clear();
  const int16_t s = Read(table, record_length_, table.RecordsOnDisk(), numbers, *serving_);
  StartServing();
  return s;
}

void ReadAhead::FillBeside(Table& table, const std::vector<uint32_t>& numbers) {
  WaitForBeside();
  beside_numbers_.assign(numbers.begin(), numbers.end());
  const uint32_t on_disk = table.RecordsOnDisk();
  try {
    reader_ = std::thread([this, &table, on_disk] {
      try {
        beside_status_ = Read(table, record_length_, on_disk, beside_numbers_, *beside_stretch_);
      } catch (const std::bad_alloc&) {
        beside_status_ = status::kOutOfMemory;
      }
    });
    beside_read_ = true;
  } catch (const std::system_error&) {
    beside_read_ = false;  // no thread to be had: the next stretch is read when it is due
  }
}

bool ReadAhead::TakeBeside(int16_t& failed) {
  if (!beside_read_) return false;
  WaitForBeside();
  beside_read_ = false;
  if (beside_status_ != status::kOk) {
    failed = beside_status_;
    return false;
  }
  std::swap(serving_, beside_stretch_);
  StartServing();
  return true;
}

int16_t ReadAhead::Read(Table& table, uint16_t record_length, uint32_t on_disk,
                        const std::vector<uint32_t>& numbers, Stretch& s) {
  const size_t count = std::min(numbers.size(), s.memory.size() / record_length);
  s.numbers.assign(count, 0);  // 0 for a slot not read
  s.order.clear();
  for (size_t i = 0; i < count; ++i) {
    if (numbers[i] >= 1 && numbers[i] <= on_disk) {
      s.order.emplace_back(numbers[i], static_cast<uint32_t>(i));
    }
  }
  SortByNumber(s.order, s.spare, s.counts);
  const auto& order = s.order;
  const uint32_t room = static_cast<uint32_t>(s.scratch.size() / record_length);
  const uint64_t gap = kGap / record_length;  // in records
  auto slot = [&](size_t j) { return s.memory.data() + size_t{order[j].second} * record_length; };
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
    if (const int16_t r = table.ReadRecords(first, last - first + 1, s.scratch.data());
        r != status::kOk) {
      return r;
    }
    for (; j < e; ++j) {
      std::memcpy(slot(j), s.scratch.data() + size_t{order[j].first - first} * record_length,
                  record_length);
    }
  }
  for (const auto& [number, at] : order) s.numbers[at] = number;
  return status::kOk;
}

}  // namespace jb::dbase

/*
 * Answers record reads from stretches of records fetched in advance along an index walk. Serve
 * looks in the stretch being handed out; on a miss ReadFrom swaps in the stretch read beside, or
 * fills one on the caller's thread, and then sets the reader on the next. beside_stretch_,
 * beside_numbers_ and beside_status_ belong to the reader while it runs, so the caller joins it
 * before touching them.
 */
#include "dbase/read_ahead.h"

#include <algorithm>
#include <new>
#include <system_error>

#include "dbase/bytes.h"
#include "dbase/status.h"

namespace jb::dbase {
namespace {

// Reading ahead pays only for more records than this at a time.
constexpr size_t kFewestAhead = 8;
// Records of the first stretch when a reader beside reads the later ones: the walk
// waits only for these, and the stretches read beside then double until they fill
// their half.
constexpr size_t kFirstStretch = 1024;

}  // namespace

std::unique_ptr<ReadAhead> ReadAhead::Start(Table& table, IndexCursor& walk, PageCache& pool,
                                            size_t keep) {
  Loan loan(pool, pool.Lend(table.BytesOnDisk(), keep));
  const size_t bytes = loan.Memory().size();
  // At 100 bytes a record, a loan under 800 bytes gives nullptr, and the destructor of loan hands
  // it back; from 1600 bytes on it can be split in two.
  if (bytes < kFewestAhead * table.RecordLength()) return nullptr;
  const bool beside =
      table.ReadsFromAnyThread() && bytes >= 2 * kFewestAhead * table.RecordLength();
  return std::unique_ptr<ReadAhead>(new ReadAhead(table, walk, std::move(loan), beside));
}

ReadAhead::ReadAhead(Table& table, IndexCursor& walk, Loan loan, bool beside)
    : table_(table),
      walk_(walk),
      loan_(std::move(loan)),
      record_length_(table.RecordLength()),
      beside_(beside),
      overwrites_(table.Overwrites()) {
  const std::span<uint8_t> memory = loan_.Memory();
  const size_t records = memory.size() / record_length_;
  // Of 17 records the halves get 8 and 9; without a reader beside, the second gets none.
  const size_t first = beside ? records / 2 : records;
  halves_[0] = RecordStretch(memory.first(first * record_length_), record_length_);
  halves_[1] = RecordStretch(
      memory.subspan(first * record_length_, (records - first) * record_length_), record_length_);
  if (beside) beside_numbers_.reserve(halves_[1].Capacity());
}

ReadAhead::~ReadAhead() {
  // A std::thread destroyed while joinable ends the program, and the reader may still be writing
  // into the loan.
  WaitForBeside();
}

bool ReadAhead::Serve(const Table& table, double record, std::string& buffer) {
  uint32_t n = 0;
  if (&table != &table_ || ended_ || !RecordNumber(record, n) || n == 0) return false;
  if (table_.Overwrites() != overwrites_) {
    overwrites_ = table_.Overwrites();  // a record written over may be one read ahead
    Clear();
  }
  if (Slot(n) < 0 && !ReadFrom(n)) return false;
  // last_ keeps this slot, so the same record can be asked for again after next_ has moved on.
  last_ = static_cast<size_t>(Slot(n));
  next_ = last_ + 1;
  SkipUnread();
  buffer.assign(reinterpret_cast<const char*>(serving_->RecordAt(last_)), record_length_);
  return true;
}

ptrdiff_t ReadAhead::Slot(uint32_t number) const {
  const size_t entries = serving_->Entries();
  if (number == 0) return -1;
  if (next_ < entries && serving_->NumberAt(next_) == number) return static_cast<ptrdiff_t>(next_);
  if (last_ < entries && serving_->NumberAt(last_) == number) return static_cast<ptrdiff_t>(last_);
  return -1;
}

bool ReadAhead::ReadFrom(uint32_t number) {
  if (walk_.CurrentRecord() != number) return false;
  int16_t failed = status::kOk;
  // The stretch read beside may lack number when the walk has jumped; Fill then replaces it.
  if (!(TakeBeside(failed) && Slot(number) >= 0)) {
    if (failed == status::kOk) {
      const size_t capacity = serving_->Capacity();
      failed = Fill(beside_ ? std::min(capacity, kFirstStretch) : capacity);
    }
    if (failed != status::kOk) {
      End();
      return false;
    }
    // Slot still fails for a record not yet on disk, such as a buffered append; the caller reads
    // that one and the read-ahead goes on.
    if (Slot(number) < 0) return false;
  }
  if (beside_) FillBeside(std::min(serving_->Capacity(), 2 * serving_->Entries()));
  return true;
}

int16_t ReadAhead::Fill(size_t count) {
  walk_.PeekRecords(0, count, numbers_);
  // What was read beside belongs after a stretch that is no longer the one handed out.
  Clear();
  const int16_t s = serving_->Read(table_, table_.RecordsOnDisk(), numbers_);
  StartServing();
  return s;
}

void ReadAhead::FillBeside(size_t count) {
  WaitForBeside();
  walk_.PeekRecords(serving_->Entries(), count, beside_numbers_);
  if (beside_numbers_.empty()) return;
  // Taken before the thread starts, since appends on this thread can move the count.
  const uint32_t on_disk = table_.RecordsOnDisk();
  try {
    reader_ = std::thread([this, on_disk] {
      // An exception that leaves a thread function ends the program, so this one becomes a status
      // for TakeBeside to pass on.
      try {
        beside_status_ = beside_stretch_->Read(table_, on_disk, beside_numbers_);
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

void ReadAhead::Clear() {
  WaitForBeside();
  beside_read_ = false;
  serving_->Forget();
  StartServing();
}

void ReadAhead::End() {
  WaitForBeside();
  beside_read_ = false;
  ended_ = true;
  // The stretches let go of the lent memory before Repay returns it.
  halves_[0] = RecordStretch();
  halves_[1] = RecordStretch();
  numbers_ = {};
  beside_numbers_ = {};
  loan_.Repay();
}

void ReadAhead::StartServing() {
  next_ = 0;
  // SIZE_MAX fails the bound check in Slot, so no slot counts as handed out yet.
  last_ = SIZE_MAX;
  SkipUnread();
}

void ReadAhead::SkipUnread() {
  while (next_ < serving_->Entries() && serving_->NumberAt(next_) == 0) ++next_;
}

void ReadAhead::WaitForBeside() {
  if (reader_.joinable()) reader_.join();
}

}  // namespace jb::dbase

#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dbase/table.h"

namespace jb::dbase {

// The records of one table read ahead for a reader that walks an index and reads each
// entry's record (the merge): the records of a stretch of entries are read at once, in
// file order, into memory lent by the page pool, and handed out as they are asked for in
// the order of the walk. A table in no key order is thus read in a few sweeps rather
// than in as many scattered reads as it has records.
//
// When the table's file may be read from another thread, the loan is split in two: while
// one stretch is handed out, a reader beside reads the next one into the other half, so
// the disk and the copies keep pace with the walk instead of holding it up. The walk
// sees the same records either way: a record is handed out only under its own number,
// as it was read, and what a read beside found wrong is left for the walk to meet.
class ReadAhead {
 public:
  // memory: the loan. beside: whether a reader beside may read the table.
  ReadAhead(std::span<uint8_t> memory, uint16_t record_length, bool beside);
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // Records a stretch holds.
  size_t Capacity() const { return serving_->memory.size() / record_length_; }
  // The entries of the stretch handed out, read or not: the next stretch begins after.
  size_t Entries() const { return serving_->numbers.size(); }
  bool Beside() const { return beside_; }
  // Whether the record was read ahead: the next one of the stretch, or the last again.
  bool Holds(uint32_t number) const { return Slot(number) >= 0; }
  // Copies a record held into buffer.
  void Serve(uint32_t number, std::string& buffer);
  // Reads the records of the next stretch of the walk, numbers in walk order; numbers
  // the table does not hold on disk are left out, for GetRecord to answer for.
  int16_t Fill(Table& table, const std::vector<uint32_t>& numbers);
  // Starts the reader beside on the stretch after the one handed out.
  void FillBeside(Table& table, const std::vector<uint32_t>& numbers);
  // Hands out the stretch the reader beside read, once it is done. False when there is
  // none, or when its read failed: then failed holds the status.
  bool TakeBeside(int16_t& failed);
  // Forgets what was read: a record of the table was written over.
  void Clear();

 private:
  struct Stretch {
    std::span<uint8_t> memory;
    std::vector<uint32_t> numbers;  // by slot, in walk order; 0 where none was read
    std::vector<std::pair<uint32_t, uint32_t>> order, spare;  // number, slot
    std::vector<uint32_t> counts;                             // for the sort
    std::vector<uint8_t> scratch;  // a read of records near each other, with what lies between
  };
  // Reads the records of numbers into a stretch; touches nothing but the stretch and the
  // table's file, so that the reader beside may run it.
  static int16_t Read(Table& table, uint16_t record_length, uint32_t on_disk,
                      const std::vector<uint32_t>& numbers, Stretch& stretch);
  // The slot of a record, or -1.
  ptrdiff_t Slot(uint32_t number) const;
  void SkipUnread();
  void StartServing();
  void WaitForBeside();

  uint16_t record_length_;
  bool beside_;
  Stretch halves_[2];
  Stretch* serving_ = &halves_[0];
  Stretch* beside_stretch_ = &halves_[1];
  size_t next_ = 0;         // the slot asked for next
  size_t last_ = SIZE_MAX;  // the slot handed out last
  std::thread reader_;
  std::vector<uint32_t> beside_numbers_;
  int16_t beside_status_ = 0;
  bool beside_read_ = false;  // a stretch read beside waits to be handed out
};

}  // namespace jb::dbase

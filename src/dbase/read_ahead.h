#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "dbase/table.h"

namespace jb::dbase {

// The records of one table read ahead for a reader that walks an index and reads each
// entry's record (the merge): the records of a stretch of entries are read at once, in
// file order, into memory lent by the page pool, and handed out as they are asked for in
// the order of the walk. A table in no key order is thus read in a few sweeps rather
// than in as many scattered reads as it has records.
class ReadAhead {
 public:
  // memory: the loan, which holds as many records as fit in it.
  ReadAhead(std::span<uint8_t> memory, uint16_t record_length);

  size_t Capacity() const { return memory_.size() / record_length_; }
  // Whether the record was read ahead: the next one of the stretch, or the last again.
  bool Holds(uint32_t number) const { return Slot(number) >= 0; }
  // Copies a record held into buffer.
  void Serve(uint32_t number, std::string& buffer);
  // Reads the records of the next stretch of the walk, numbers in walk order; numbers
  // the table does not hold on disk are left out, for GetRecord to answer for.
  int16_t Fill(Table& table, const std::vector<uint32_t>& numbers);
  // Forgets what was read: a record of the table was written over.
  void Clear();

 private:
  // The slot of a record, or -1.
  ptrdiff_t Slot(uint32_t number) const;
  void SkipUnread();

  std::span<uint8_t> memory_;
  uint16_t record_length_;
  std::vector<uint32_t> numbers_;  // by slot, in walk order; 0 where none was read
  size_t next_ = 0;                // the slot asked for next
  size_t last_ = SIZE_MAX;         // the slot handed out last
  std::vector<std::pair<uint32_t, uint32_t>> order_, spare_;  // number, slot
  std::vector<char> scratch_;  // a read of records near each other, with what lies between
};

}  // namespace jb::dbase

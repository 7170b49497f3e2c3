#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "dbase/table.h"

namespace jb::dbase {

// The records of a stretch of a walk's entries, one slot each in walk order, read in file
// order, straight into their slots, a few hundred reads handed to the system at a time
// (Table::ReadPieces): records near each other as one read with what lies between them
// (which goes to a buffer of its own), records one after another that go to slots one
// after another as one. It keeps the record numbers by slot, what it needs to sort them,
// and the lists of the reads it hands on.
class RecordStretch {
 public:
  RecordStretch() = default;
  RecordStretch(std::span<uint8_t> memory, uint16_t record_length);

  size_t Capacity() const { return memory_.size() / record_length_; }
  // The entries of the stretch, read or not.
  size_t Entries() const { return numbers_.size(); }
  // The record in a slot, 0 where none was read.
  uint32_t NumberAt(size_t slot) const { return numbers_[slot]; }
  const uint8_t* RecordAt(size_t slot) const {
    return memory_.data() + slot * size_t{record_length_};
  }
  void Forget() { numbers_.clear(); }

  // Reads the records of as many of numbers (in walk order) as it holds; numbers past
  // on_disk, the records the table's file holds, are left unread for GetRecord to answer
  // for. Touches nothing but the stretch and the table's file, so that another thread
  // may run it while this one uses the table (where its file reads from any thread).
  int16_t Read(const Table& table, uint32_t on_disk, const std::vector<uint32_t>& numbers);

 private:
  std::span<uint8_t> memory_;
  uint16_t record_length_ = 1;
  std::vector<uint32_t> numbers_;                             // by slot
  std::vector<std::pair<uint32_t, uint32_t>> order_, spare_;  // number, slot
  std::vector<uint32_t> counts_;                              // for the sort
  std::vector<pc::ReadPiece> pieces_;
  std::vector<iovec> buffers_;  // of the pieces
  std::vector<uint8_t> gaps_;   // what lies between records read together
};

}  // namespace jb::dbase

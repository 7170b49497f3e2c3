#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dbase/index_cursor.h"
#include "dbase/table.h"

namespace jb::dbase {

// The records of a table that is only read, whose walk comes to them scattered over its
// file (a table in no key order), read ahead of the walk by one reader beside it, the
// same reader for every walk the engine follows: the walk hands out the record numbers
// of its next entries a stretch at a time, the reader copies those records from the
// table's mapping into slots of its own, in file order, and GetREC of the walk's records
// copies them from there in walk order, while the reader reads the next stretch into the
// other half. A table whose records come in file order has no reader: a copy from its
// mapping costs less than a copy made beside and then copied again.
//
// The walk sees the same records either way: a record is served only under its own
// number, as the file holds it (nothing writes a table that is only read); one that is
// not there (the walk went elsewhere, the reader's read failed) is read by GetREC itself.
class ReadAhead {
 public:
  ReadAhead() = default;
  // Stops the reader.
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // Follows the walk over table, the one before left; none where the table may be
  // written or is not read from a mapping.
  void Follow(const Table& table, IndexCursor& walk);
  // Follows nothing, once the reader has done what it was given.
  void Leave();
  bool Reads(const Table& table) const { return &table == table_; }
  bool Walks(const IndexCursor& walk) const { return &walk == walk_; }
  // Copies the record into buffer when it is the walk's next that was read ahead.
  bool Serve(uint32_t number, std::string& buffer);

 private:
  // A stretch of the walk's records: their numbers in walk order, each record's slot.
  struct Stretch {
    std::vector<uint32_t> numbers;  // 0 where a read failed
    std::vector<uint8_t> slots;
    std::vector<std::pair<uint32_t, uint32_t>> order;  // number, slot: as read
    bool read = true;
  };

  // Whether the walk's records are scattered; the first stretch read when they are.
  bool Begin();
  // Hands the reader the walk's next stretch to read into stretch.
  void Request(Stretch& stretch);
  void Run();
  void ReadStretch(Stretch& stretch);

  const Table* table_ = nullptr;
  IndexCursor* walk_ = nullptr;
  Stretch stretches_[2];
  size_t serving_ = 0, at_ = 0;
  bool begun_ = false, off_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  Stretch* requested_ = nullptr;  // for the reader
  bool stop_ = false;
  std::thread reader_;  // started for the first table in no key order
};

}  // namespace jb::dbase

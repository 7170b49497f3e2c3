#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dbase/index_cursor.h"
#include "dbase/table.h"

namespace jb::dbase {

// The records of a table that is only read, whose walk comes to them scattered over its
// file (a table in no key order), read ahead of the walk by one reader beside it for the
// whole walk: the walk hands out the record numbers of its next entries a stretch at a
// time, the reader copies those records from the table's mapping into slots of its own,
// in file order, and GetREC of the walk's records copies them from there in walk order,
// while the reader reads the next stretch. A table whose records come in file order has
// no reader: a copy from its mapping costs as little.
//
// The walk sees the same records either way: a record is served only under its own
// number, as the file holds it (nothing writes a table that is only read); one that is
// not there (the walk went elsewhere, the reader's read failed) is read by GetREC itself.
class ReadAhead {
 public:
  // Nothing when the table may be written or is not read from a mapping.
  static std::unique_ptr<ReadAhead> Start(const Table& table, IndexCursor& walk);
  // Stops the reader.
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  bool Reads(const Table& table) const { return &table == &table_; }
  bool Walks(const IndexCursor& walk) const { return &walk == &walk_; }
  // Copies the record into buffer when it is the walk's next that was read ahead.
  bool Serve(uint32_t number, std::string& buffer);

 private:
  // A stretch of the walk's records: their numbers in walk order, each record's slot.
  struct Stretch {
    std::vector<uint32_t> numbers;  // 0 where a read failed
    std::vector<uint8_t> slots;
    std::vector<std::pair<uint32_t, uint32_t>> order;  // number, slot: as read
    bool read = false;
  };

  ReadAhead(const Table& table, IndexCursor& walk) : table_(table), walk_(walk) {}
  // Hands the reader the walk's next stretch to read into stretch.
  void Request(Stretch& stretch);
  void Run();
  void ReadStretch(Stretch& stretch);

  const Table& table_;
  IndexCursor& walk_;
  Stretch stretches_[2];
  size_t serving_ = 0, at_ = 0;
  bool decided_ = false, off_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  Stretch* requested_ = nullptr;  // for the reader
  bool stop_ = false;
  std::thread reader_;  // last: it starts once the rest is there
};

}  // namespace jb::dbase

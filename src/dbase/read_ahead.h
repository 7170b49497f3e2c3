#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "dbase/index_cursor.h"
#include "dbase/page_cache.h"
#include "dbase/record_stretch.h"
#include "dbase/table.h"

namespace jb::dbase {

// The records of one table read ahead for a reader that walks an index and reads each
// entry's record (the merge): whenever the record of the walk's current entry is not
// here yet, the records of the entries from there on are read at once, in file order,
// into memory lent by the page pool, and handed out as the walk asks for them. A table
// in no key order is thus read in a few sweeps rather than in as many scattered reads as
// it has records.
//
// When the table's file may be read from another thread, the loan is split in two: while
// one stretch is handed out, a reader beside reads the next one into the other half, so
// the disk and the copies keep pace with the walk instead of holding it up; the walk
// waits for it only when it gets there first. The walk sees the same records either way:
// a record is handed out only under its own number, as it was read, and only while the
// table has not been written over since (Table::Overwrites).
//
// A read that fails, here or beside, ends the read-ahead: the loan goes back to the pool
// and the caller reads every record itself from then on, meeting the failure as a read
// of its own. It keeps the loan, the two stretches, which of them is handed out and how
// far, and the reader beside with its stretch's numbers and status.
class ReadAhead {
 public:
  // Follows the walk of an index over table, in memory borrowed from the pool (as much
  // as the table's records take, keeping keep frames for pages): nothing when the pool
  // can spare too little to gain from.
  static std::unique_ptr<ReadAhead> Start(Table& table, IndexCursor& walk, PageCache& pool,
                                          size_t keep);
  // Waits for the reader beside; the loan goes back.
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  bool Reads(const Table& table) const { return &table == &table_; }
  bool Walks(const IndexCursor& walk) const { return &walk == &walk_; }

  // Copies record of table into buffer when it was read ahead, or is the walk's current
  // entry's and can be read ahead now. False when not: the caller reads it.
  bool Serve(const Table& table, double record, std::string& buffer);

 private:
  // Pool memory, given back when this goes.
  class Loan {
   public:
    Loan(PageCache& pool, std::span<uint8_t> memory) : pool_(&pool), memory_(memory) {}
    Loan(Loan&& other) noexcept : pool_(other.pool_), memory_(other.memory_) { other.memory_ = {}; }
    Loan& operator=(Loan&&) = delete;
    ~Loan() { Repay(); }
    std::span<uint8_t> Memory() const { return memory_; }
    void Repay() {
      if (!memory_.empty()) pool_->Repay();
      memory_ = {};
    }

   private:
    PageCache* pool_;
    std::span<uint8_t> memory_;
  };

  ReadAhead(Table& table, IndexCursor& walk, Loan loan, bool beside);
  // The slot of a record in the stretch handed out, or -1.
  ptrdiff_t Slot(uint32_t number) const;
  // Reads ahead from the walk's entry, whose record is number: takes the stretch read
  // beside, or reads one, and sets the reader beside on the next.
  bool ReadFrom(uint32_t number);
  // Reads the records of count entries from the walk's on, on this thread.
  int16_t Fill(size_t count);
  // Starts the reader beside on the records of count entries after the stretch handed out.
  void FillBeside(size_t count);
  // Hands out the stretch the reader beside read, once it is done. False when there is
  // none, or when its read failed: then failed holds the status.
  bool TakeBeside(int16_t& failed);
  // Forgets what was read.
  void Clear();
  // After a failed read: the loan goes back, and Serve serves nothing more.
  void End();
  void StartServing();
  void SkipUnread();
  void WaitForBeside();

  Table& table_;
  IndexCursor& walk_;
  Loan loan_;
  uint16_t record_length_;
  bool beside_;
  bool ended_ = false;
  uint64_t overwrites_;  // the table's, when this was last read
  RecordStretch halves_[2];
  RecordStretch* serving_ = &halves_[0];
  RecordStretch* beside_stretch_ = &halves_[1];
  size_t next_ = 0;                // the slot asked for next
  size_t last_ = SIZE_MAX;         // the slot handed out last
  std::vector<uint32_t> numbers_;  // of the entries ahead, peeked at
  std::thread reader_;
  std::vector<uint32_t> beside_numbers_;
  int16_t beside_status_ = 0;
  bool beside_read_ = false;  // a stretch read beside waits to be handed out
};

}  // namespace jb::dbase

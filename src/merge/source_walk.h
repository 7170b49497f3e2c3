#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "dbase/engine.h"
#include "dbase/status.h"
#include "merge/index_check.h"

namespace jb::merge {

// A table and its index walked as the merge reads a source: in the order of the index,
// each entry's record read, its COMPANY taken and held against the entry by an
// IndexCheck, to the index's end. The transfer of a source, the check of the new pair a
// half-done exchange left and the check of a pair (--check) each walk their pair through
// one, and tell apart what they make of what it meets. The handles it opened are closed
// on every way out.
class SourceWalk {
 public:
  // What the walk does with an entry, as the caller's `before` decides.
  enum class Next { Read, PassBy, Stop };
  static Next ReadEach() { return Next::Read; }

  SourceWalk(dbase::Engine& db, std::string table_name, std::string index_name)
      : db_(db), table_name_(std::move(table_name)), index_name_(std::move(index_name)) {}
  ~SourceWalk();
  SourceWalk(const SourceWalk&) = delete;
  SourceWalk& operator=(const SourceWalk&) = delete;

  // OpenDBF, StatDBF and OpenNDX of the pair, each answering its status
  // (dbase::status::kFileNotFound where there is no such file).
  int16_t OpenTable();
  int16_t StatTable();
  int16_t OpenIndex();
  // A second handle of the index, for searches beside the walk (0 when it cannot be
  // opened); the status.
  int16_t OpenSecondIndex(int16_t& handle);
  // A field of the table, found by name: its number and width. The status.
  int16_t FindField(const char* name, int16_t& number, size_t& width);

  // Walks the index from its first entry, its IndexCheck telling `findings` what it
  // finds. At each entry, `before()` (Key() and RecordNumber() are the entry's) says
  // whether to read its record, pass it by or stop; `unread(status, operation)` hears
  // that the record or its COMPANY could not be read, and the walk stops; `entry()`
  // follows each record read (Record() and Company()) and checked. True when the walk
  // came to the index's end; false when it stopped, or when the index could not be
  // read on (Status()).
  template <typename Before, typename Entry, typename Unread>
  bool Walk(IndexCheck::Findings& findings, Before&& before, Entry&& entry, Unread&& unread);

  // After a walk to the end: the records no entry named, as IndexCheck::Finish says.
  void Finish(const std::function<bool(const std::string& company, double record)>& in_new_pair);

  int16_t Table() const { return table_; }
  int16_t Index() const { return index_; }
  // From StatTable.
  double Records() const { return records_; }
  int16_t Fields() const { return fields_; }
  int16_t RecordLength() const { return record_length_; }
  // From OpenIndex.
  const std::string& Expression() const { return expression_; }
  int16_t KeyLength() const { return key_length_; }
  bool Unique() const { return unique_ != 0; }
  bool Numeric() const { return numeric_ != 0; }
  // The walk's entry and what was read for it; the status it last met.
  const std::string& Key() const { return key_; }
  double RecordNumber() const { return entry_record_; }
  const std::string& Record() const { return record_; }
  const std::string& Company() const { return company_; }
  // Whether no earlier entry of the walk named the entry's record.
  bool FirstVisit() const { return first_visit_; }
  int16_t Status() const { return status_; }

 private:
  static inline const std::string kCompany = "COMPANY";

  dbase::Engine& db_;
  const std::string table_name_, index_name_;
  int16_t table_ = 0, index_ = 0, second_index_ = 0;
  double records_ = 0;
  int16_t fields_ = 0, record_length_ = 0;
  std::string expression_;
  int16_t key_length_ = 0, unique_ = 0, numeric_ = 0;
  std::optional<IndexCheck> check_;
  std::string key_, record_, company_;
  double entry_record_ = 0;
  bool first_visit_ = true;
  int16_t company_field_ = 0;  // the number of COMPANY, 0 until found by name
  int16_t status_ = 0;
};

template <typename Before, typename Entry, typename Unread>
bool SourceWalk::Walk(IndexCheck::Findings& findings, Before&& before, Entry&& entry,
                      Unread&& unread) {
  check_.emplace(db_, findings, records_, expression_, key_length_, unique_, numeric_);
  // The records are read in index order: the engine may fetch them ahead, in file order.
  db_.FollowNDX(table_, status_, index_);
  for (db_.SeekNDX(index_, status_, key_, entry_record_, -2); status_ == 0;) {
    const Next next = before();
    if (next == Next::Stop) return false;
    if (next == Next::Read) {
      db_.GetREC(table_, status_, entry_record_, record_);
      if (status_ != 0) {
        unread(status_, "Reading record");
        return false;
      }
      db_.GetFLD(table_, status_, company_field_, kCompany, company_, record_);
      if (status_ != 0) [[unlikely]] {
        unread(status_, "GetFLD (COMPANY)");
        return false;
      }
      first_visit_ = check_->Entry(entry_record_, key_, company_);
      entry();
    }
    db_.SeekNDX(index_, status_, key_, entry_record_, 1);
    check_->Expect(entry_record_);
  }
  // Anything but the index's normal end is a damaged or unreadable index.
  return status_ == dbase::status::kNotFound || status_ == dbase::status::kEndOfIndex;
}

}  // namespace jb::merge

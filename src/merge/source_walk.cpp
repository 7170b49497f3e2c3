/*
 * Opens, describes and closes the pair of files that a SourceWalk reads; the walk itself is a
 * template in the header. StatTable and OpenIndex must come before it, because the IndexCheck is
 * built from the record count and key description they store.
 */
#include "merge/source_walk.h"

namespace jb::merge {

// A handle of 0 means not open. The statuses are dropped, as a destructor has no caller to tell.
SourceWalk::~SourceWalk() {
  int16_t status = 0;
  if (table_ != 0) db_.CloseDBF(table_, status, 1);
  for (int16_t* handle : {&index_, &second_index_}) {
    if (*handle != 0) db_.CloseNDX(*handle, status);
  }
}

int16_t SourceWalk::OpenTable() {
  int16_t status = 0, type = 0;
  db_.OpenDBF(table_, status, table_name_, type, 0);
  return status;
}

int16_t SourceWalk::StatTable() {
  int16_t status = 0, type = 0, memo = 0;
  std::string date;
  db_.StatDBF(table_, status, type, memo, records_, fields_, record_length_, date);
  return status;
}

int16_t SourceWalk::OpenIndex() {
  int16_t status = 0, type = 0;
  db_.OpenNDX(index_, status, index_name_, type, unique_, expression_, key_length_, numeric_, 0);
  return status;
}

// The index's description goes into locals, leaving what OpenIndex stored for the walk untouched.
int16_t SourceWalk::OpenSecondIndex(int16_t& handle) {
  int16_t status = 0, type = 0, unique = 0, key_length = 0, numeric = 0;
  std::string expression;
  db_.OpenNDX(second_index_, status, index_name_, type, unique, expression, key_length, numeric, 0);
  if (status != 0) second_index_ = 0;
  handle = second_index_;
  return status;
}

int16_t SourceWalk::FindField(const char* name, int16_t& number, size_t& width) {
  // Any buffer of the record's length serves: only the field's place is looked at.
  const std::string blank(static_cast<size_t>(record_length_ > 0 ? record_length_ : 1), ' ');
  std::string value;
  int16_t status = 0;
  // Zero makes the engine look the field up by name and hand back its number.
  number = 0;
  db_.GetFLD(table_, status, number, name, value, blank);
  width = value.size();
  return status;
}

void SourceWalk::Finish(
    const std::function<bool(const std::string& company, double record)>& in_new_pair) {
  // The check exists only once Walk has started, so calling this earlier would use an empty
  // optional.
  check_->Finish(table_, index_, record_, company_, company_field_, in_new_pair);
}

}  // namespace jb::merge

/*
 * Works out once where each field lies in the source and new records, then builds every further
 * record with a blank fill and a few memory copies. Plan must have succeeded before Make is used,
 * and the records must keep the layout it was given.
 */
#include "merge/field_copy.h"

#include <algorithm>
#include <cstring>

namespace jb::merge {

bool FieldCopy::Plan(dbase::Engine& db, int16_t source_table, const std::string& source_record,
                     std::span<const int16_t> source_fields, int16_t new_table,
                     const std::string& new_record, std::span<const int16_t> new_fields) {
  runs_.clear();
  planned_ = false;
  int16_t status = 0, at = 0, width = 0, from = 0, source_width = 0;
  // Place 0 of the field lists is COMPANY, which Make takes from its own argument.
  db.PlaceFLD(new_table, status, new_fields[0], new_record, at, width);
  if (status != 0) return false;
  company_at_ = static_cast<size_t>(at);
  company_width_ = static_cast<size_t>(width);
  for (size_t f = 1; f < new_fields.size(); ++f) {
    db.PlaceFLD(new_table, status, new_fields[f], new_record, at, width);
    if (status != 0) return false;
    db.PlaceFLD(source_table, status, source_fields[f], source_record, from, source_width);
    if (status != 0) return false;
    const Run run{static_cast<size_t>(at), static_cast<size_t>(from),
                  static_cast<size_t>(std::min(width, source_width))};
    // Joined only when adjacent on both sides. A field cut from 10 to 8 bytes ends its run, since
    // the next source field starts 2 bytes further on.
    if (!runs_.empty() && runs_.back().to + runs_.back().length == run.to &&
        runs_.back().from + runs_.back().length == run.from) {
      runs_.back().length += run.length;
    } else if (run.length > 0) {
      runs_.push_back(run);
    }
  }
  record_length_ = new_record.size();
  planned_ = true;
  return true;
}

void FieldCopy::Make(const std::string& source_record, const std::string& company,
                     std::string& new_record) const {
  // Blanks first: the copies then leave shorter fields padded.
  new_record.assign(record_length_, ' ');
  std::memcpy(new_record.data() + company_at_, company.data(),
              std::min(company.size(), company_width_));
  for (const Run& run : runs_) {
    std::memcpy(new_record.data() + run.to, source_record.data() + run.from, run.length);
  }
}

}  // namespace jb::merge

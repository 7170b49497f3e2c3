#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "dbase/engine.h"

namespace jb::merge {

// The new record that ReadField and WriteField make of a source record, field by field
// through the database services, made instead by a few copies of bytes once the fields'
// places are known: each field of the layout taken from the source, cut or filled with
// blanks to its width in the new table, the rest of the record blank. The services copy
// a field's bytes as they are, so both ways give the same record; this one costs a
// merge a few copies a record instead of some fifty calls.
class FieldCopy {
 public:
  // Learns the places from the fields' numbers that the services gave the first record
  // (the source's COMPANY comes from the walk: its number is not needed). False, and no
  // plan, when a place cannot be had; the caller then goes on field by field.
  bool Plan(dbase::Engine& db, int16_t source_table, const std::string& source_record,
            std::span<const int16_t> source_fields, int16_t new_table,
            const std::string& new_record, std::span<const int16_t> new_fields);
  bool Planned() const { return planned_; }
  // The new record of source_record, whose COMPANY is company.
  void Make(const std::string& source_record, const std::string& company,
            std::string& new_record) const;

 private:
  struct Run {
    size_t to, from, length;
  };
  bool planned_ = false;
  size_t record_length_ = 0;
  size_t company_at_ = 0, company_width_ = 0;
  std::vector<Run> runs_;  // fields next to each other in both records copied as one
};

}  // namespace jb::merge

#pragma once

#include <cstdint>
#include <string>

#include "merge/merge_context.h"

namespace jb::merge {

// Copies one source pair into the new pair, in the order of the source index, every
// company that the new index lacks; the fields are taken by name and fitted to the new
// widths. Shows the heading, the current entry on rows 15 and 16, and the bar on row 25.
// Returns what the pass found and did.
RunReport::Pass TransferRecords(MergeContext& m, const std::string& source_table,
                                const std::string& source_index, int16_t new_table,
                                int16_t new_index, int16_t new_record_length);

// The two wrappers fill strings the caller keeps, so that a merge of a million records
// does not make a million times sixteen new ones. The field number is the caller's too:
// found by name the first time, it names the same field for every record of the table
// after that, so the name is looked up once a pass. They are here to be inlined: a merge
// calls them about fifty times a record.

// What they show when the database services refuse; then the program ends.
[[noreturn]] void FieldNotRead(MergeContext& m, int16_t status, const std::string& field_name);
[[noreturn]] void FieldNotStored(MergeContext& m, int16_t status, const std::string& field_name,
                                 const std::string& work);

// A field's contents at full width into value; ends the program when the table has no
// such field. number is the field's, 0 until found by name.
inline void ReadField(MergeContext& m, int16_t table, const std::string& buffer,
                      const std::string& field_name, std::string& value, int16_t& number) {
  int16_t status = 0;
  m.db.GetFLD(table, status, number, field_name, value, buffer);
  if (status != 0) [[unlikely]] {
    FieldNotRead(m, status, field_name);
  }
}

// Stores value, cut or blank-filled to the field's width, into the record buffer, through
// work (the field's contents as they were, overwritten). number as for ReadField.
inline void WriteField(MergeContext& m, int16_t table, std::string& buffer,
                       const std::string& field_name, const std::string& value, std::string& work,
                       int16_t& number) {
  int16_t status = 0;
  m.db.GetFLD(table, status, number, field_name, work, buffer);
  if (status != 0) work.clear();         // as a fresh work string would be
  value.copy(work.data(), work.size());  // as much of it as the field holds
  m.db.PutFLD(table, status, number, field_name, work, buffer);
  if (status != 0) [[unlikely]] {
    FieldNotStored(m, status, field_name, work);
  }
}

}  // namespace jb::merge

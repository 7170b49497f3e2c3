#pragma once

#include <cstdint>
#include <string>

#include "merge/merge_context.h"

namespace jb::merge {

// Copies one source pair into the new pair, in the order of the source index, every
// company that the new index lacks; the fields are taken by name and fitted to the new
// widths. Shows the heading, the current entry on rows 15 and 16, and the bar on row 25.
void TransferRecords(MergeContext& m, const std::string& source_table,
                     const std::string& source_index, int16_t new_table, int16_t new_index,
                     int16_t new_record_length);

// A field's contents at full width into value; ends the program when the table has no
// such field. number is the field's, 0 until found by name.
void ReadField(MergeContext& m, int16_t table, const std::string& buffer,
               const std::string& field_name, std::string& value, int16_t& number);

// Stores value, cut or blank-filled to the field's width, into the record buffer, through
// work (the field's contents as they were, overwritten). number as for ReadField.
void WriteField(MergeContext& m, int16_t table, std::string& buffer, const std::string& field_name,
                const std::string& value, std::string& work, int16_t& number);

}  // namespace jb::merge

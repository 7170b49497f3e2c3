/*
 * Finds where each field of the layout lies in two tables, then compares records of both by those
 * places alone. Plan asks the engine once, by field name, so the tables may order and size their
 * fields differently. Differing needs a Plan that succeeded, and works on the raw record bytes
 * without the engine.
 */
#include "merge/report/field_comparison.h"

#include <algorithm>
#include <cstring>

#include "merge/report/csv.h"

namespace jb::report {

int16_t FieldComparison::Plan(dbase::Engine& db, int16_t source_table,
                              const std::string& source_record, int16_t new_table,
                              const std::string& new_record, const char*& missing) {
  std::string value;
  for (size_t f = 0; f < kFields; ++f) {
    const std::string name = company::kLayout[f].name;
    int16_t status = 0, from = 0, to = 0, source_width = 0, width = 0;
    int16_t source_number = 0, new_number = 0;
    db.GetFLD(source_table, status, source_number, name, value, source_record);
    if (status == 0)
      db.PlaceFLD(source_table, status, source_number, source_record, from, source_width);
    if (status == 0) db.GetFLD(new_table, status, new_number, name, value, new_record);
    if (status == 0) db.PlaceFLD(new_table, status, new_number, new_record, to, width);
    // The first failure ends the search with planned_ still false; places learnt before it stay
    // but must not be used.
    if (status != 0) {
      missing = company::kLayout[f].name;
      return status;
    }
    fields_[f] = {static_cast<size_t>(from), static_cast<size_t>(to), static_cast<size_t>(width),
                  static_cast<size_t>(std::min(source_width, width))};
  }
  planned_ = true;
  return 0;
}

uint32_t FieldComparison::Differing(std::string_view source_record, std::string_view new_record,
                                    std::array<size_t, kFields>& source_sizes,
                                    std::array<size_t, kFields>& new_sizes) const {
  uint32_t differing = 0;
  for (size_t f = 0; f < kFields; ++f) {
    const Place& p = fields_[f];
    const char* a = source_record.data() + p.from;
    const char* b = new_record.data() + p.to;
    // The source is cut to the new width before its filling is dropped, so "Amsterdam" against a
    // field 6 wide holding "Amster" counts as equal.
    source_sizes[f] = TextSize(a, p.common);
    new_sizes[f] = TextSize(b, p.width);
    // Equal sizes are checked first, which keeps memcmp inside both fields. A bit per field in 32
    // bits limits the layout to 32 fields.
    if (source_sizes[f] != new_sizes[f] || std::memcmp(a, b, new_sizes[f]) != 0) {
      differing |= uint32_t{1} << f;
    }
  }
  return differing;
}

}  // namespace jb::report

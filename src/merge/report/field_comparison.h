#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "company/layout.h"
#include "dbase/engine.h"

namespace jb::report {

// The fields of the company directory in a record of a source table and in the new
// table's record of the same company: which of them differ, as the new table would hold
// them (the source's cut or filled to the new width; the blanks and NULs that fill a
// field count alike), and the two values.
class FieldComparison {
 public:
  static constexpr size_t kFields = company::kLayout.size();

  // Learns where the fields lie in the records of both tables, by name: 0 when all were
  // found, else the status of the field operation that failed and the field it sought.
  int16_t Plan(dbase::Engine& db, int16_t source_table, const std::string& source_record,
               int16_t new_table, const std::string& new_record, const char*& missing);
  bool Planned() const { return planned_; }

  // The fields that differ, a bit each (1 << f, f in the layout's order), and the size of
  // each one's text in both records without the filling after it. Reads up to 15 bytes
  // past the end of either record.
  uint32_t Differing(std::string_view source_record, std::string_view new_record,
                     std::array<size_t, kFields>& source_sizes,
                     std::array<size_t, kFields>& new_sizes) const;
  // Field f's value in either record, at the new width or less, filling left in.
  std::string_view SourceValue(size_t f, std::string_view source_record) const {
    return source_record.substr(fields_[f].from, fields_[f].common);
  }
  std::string_view NewValue(size_t f, std::string_view new_record) const {
    return new_record.substr(fields_[f].to, fields_[f].width);
  }

 private:
  struct Place {
    size_t from = 0, to = 0;  // where it starts in each record
    size_t width = 0;         // in the new table
    size_t common = 0;        // the bytes of the source's that the new width holds
  };
  bool planned_ = false;
  std::array<Place, kFields> fields_{};
};

}  // namespace jb::report

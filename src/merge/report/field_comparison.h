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

  // The fields that differ, a bit each (1 << f, f in the layout's order).
  uint32_t Differing(const std::string& source_record, const std::string& new_record) const;
  // Field f's value in either record, at the new width or less, filling left in.
  std::string_view SourceValue(size_t f, const std::string& source_record) const {
    return {source_record.data() + fields_[f].from, fields_[f].common};
  }
  std::string_view NewValue(size_t f, const std::string& new_record) const {
    return {new_record.data() + fields_[f].to, fields_[f].width};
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

#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "merge/entry_report.h"
#include "merge/merge_context.h"
#include "merge/report/field_comparison.h"
#include "merge/report/report_file.h"
#include "merge/report/rows_beside.h"

namespace jb::report {

// joinbase --report FILE: a row for every entry of both sources (merge_rows.h), streamed
// as the merge goes. The merge's thread copies what each row needs, the user's record of
// a company in both read from the new table; a thread beside makes the rows and writes
// them.
class MergeReport final : public merge::EntryReport {
 public:
  // shown names the file in the words (escaped), or "standard output".
  MergeReport(ReportFile& file, std::string shown) : file_(file), shown_(std::move(shown)) {}

  void Begin(merge::MergeContext& m, uint32_t permissions) override;
  void Entry(merge::EntryFate fate, int16_t source_table, const std::string& source_record,
             const std::string& company, double source_number, int16_t new_table,
             double new_number) override;
  void Complete(merge::MergeContext& m) override;

 private:
  [[noreturn]] void NotWritten(int error);

  ReportFile& file_;
  const std::string shown_;
  merge::MergeContext* m_ = nullptr;
  FieldComparison fields_;
  std::string new_record_;
  std::optional<RowsBeside> rows_;
};

}  // namespace jb::report

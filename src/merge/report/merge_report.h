#pragma once

#include <cstdint>
#include <string>

#include "merge/entry_report.h"
#include "merge/merge_context.h"
#include "merge/report/field_comparison.h"
#include "merge/report/report_file.h"

namespace jb::report {

// joinbase --report FILE: a row for every entry of both sources, written as the merge
// goes: the company, what became of it, its record in its table and in the new table,
// and for a company in both the fields where the release's record differs from yours,
// with both values. The user's record of such a company is read from the new table.
class MergeReport final : public merge::EntryReport {
 public:
  // shown names the file in the words (escaped), or standard output.
  MergeReport(ReportFile& file, std::string shown) : file_(file), shown_(std::move(shown)) {}

  void Begin(merge::MergeContext& m, uint32_t permissions) override;
  void Entry(merge::EntryFate fate, int16_t source_table, const std::string& source_record,
             const std::string& company, double source_number, int16_t new_table,
             double new_number) override;
  void Complete(merge::MergeContext& m) override;

  // Companies in both whose records differ in some field.
  double Disagreements() const { return disagreements_; }

 private:
  [[noreturn]] void NotWritten(int error);
  void Compare(char*& out, int16_t source_table, const std::string& source_record,
               int16_t new_table, double new_number);

  ReportFile& file_;
  const std::string shown_;
  merge::MergeContext* m_ = nullptr;
  FieldComparison fields_;
  std::string new_record_;
  double disagreements_ = 0;
};

}  // namespace jb::report

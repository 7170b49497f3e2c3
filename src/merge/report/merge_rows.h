#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "merge/entry_report.h"
#include "merge/report/field_comparison.h"

namespace jb::report {

// The rows of a merge's report as the merge hands them over, each as it is copied (the
// head, the company, and for a company in both its two records), and as they are written
// (CSV, in UTF-8): the company, what became of it, its record in its table and in the new
// table, and for a company in both the fields where the release's record differs from
// yours, with both values.
struct RowHead {
  uint32_t source_number = 0;
  uint32_t new_number = 0;
  uint16_t company_size = 0;
  uint16_t record_size = 0;  // the two records' sizes: for a company in both, else 0
  uint16_t new_record_size = 0;
  merge::EntryFate fate = merge::EntryFate::Yours;
};

// The most a row takes as it is handed over.
constexpr size_t kLongestCopy = sizeof(RowHead) + 3 * 4096;

// The header of the report's columns.
std::string RowsHeader();

// Makes a block of rows as they were handed over into the report's bytes, at the start of
// made (grown as they need): how many. A company in both is compared as `fields` has
// learnt the places of its fields, and counted in disagreements where they differ.
size_t MakeRows(const FieldComparison& fields, const char* begin, const char* end,
                std::vector<char>& made, double& disagreements);

}  // namespace jb::report

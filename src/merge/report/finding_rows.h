#pragma once

#include <cstdint>
#include <string>

#include "merge/report/report_file.h"

namespace jb::report {

// joinbase --check --report FILE: a row a finding, as the check makes them: the pair, the
// record it is about, the entry's key, what was found. The file is made at the first
// finding, or at the end when there is none; a failure is kept for the end.
class FindingRows {
 public:
  FindingRows(ReportFile& file, uint32_t permissions) : file_(file), permissions_(permissions) {}

  void Add(const char* table, const char* index, const std::string& finding, double record,
           const std::string& key);
  // Everything written and synced: 0, or the errno of what failed first.
  int Complete();

 private:
  bool Opened();

  ReportFile& file_;
  const uint32_t permissions_;
  bool opened_ = false;
  int error_ = 0;
};

}  // namespace jb::report

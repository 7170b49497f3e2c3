#pragma once

#include <string>

namespace jb::report {

// What joinbase says of its report, in the summary (a line each, as merge::SummaryLine
// makes them) and in the box that ends a run. shown names the report as the words do:
// the file's name, escaped, or "standard output".

// The report was written whole: how many companies in both the two disagree on, of the
// companies in both.
std::string ReportWrittenLine(const std::string& shown, double disagreements, double in_both);
// The report could not be created, so the merge did not begin.
std::string ReportNotCreatedSummary(const std::string& shown, int error);
std::string ReportNotCreatedBox(int error);
// Writing or syncing the report failed, so the run stopped before its question; removed
// says whether what was written of it is gone.
std::string ReportNotWrittenSummary(const std::string& shown, int error, bool removed);
std::string ReportNotWrittenBox(int error);
// The run ended before the report was complete, and what was written of it was removed.
std::string ReportRemovedLine(const std::string& shown);

}  // namespace jb::report

#include "merge/merge_context.h"

#include "merge/outcome.h"
#include "pc/dos/dos_name.h"
#include "screen/db_error_report.h"

namespace jb::merge {

bool DiagnosticMode(const std::string& command_line) {
  const size_t start = command_line.find_first_not_of(' ');
  if (start == std::string::npos) return false;
  return pc::AsciiUpper(command_line.substr(start)).find("/DEBUG") != std::string::npos;
}

void EndOnDbError(MergeContext& m, int16_t status, const std::string& operation) {
  screen::ReportDbError(m.con, status, operation);
  throw RunEnd{Outcome::DatabaseError};
}

}  // namespace jb::merge

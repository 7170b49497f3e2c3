#include "merge/merge_context.h"

#include "pc/dos_name.h"
#include "pc/program_end.h"
#include "screen/db_error_report.h"

namespace jb::merge {

bool DiagnosticMode(const std::string& command_line) {
  const size_t start = command_line.find_first_not_of(' ');
  if (start == std::string::npos) return false;
  return pc::AsciiUpper(command_line.substr(start)).find("/DEBUG") != std::string::npos;
}

void EndOnDbError(MergeContext& m, int16_t status, const std::string& operation) {
  screen::ReportDbError(m.con, status, operation);
  throw pc::ProgramEnd{pc::EndReason::DatabaseError};
}

}  // namespace jb::merge

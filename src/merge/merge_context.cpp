/*
 * Ends a run by exception, or puts its question and hands back the answer. A refusal stores its
 * summary and passes through ShowRefusal to EndRun, which records the outcome, shows the box and
 * throws RunEnd; a database error records both, reports itself and throws the same. Nothing after
 * a call to one of these runs. SyncNames does return, so its caller has to act on the result.
 */
#include "merge/merge_context.h"

#include <algorithm>

#include "merge/exchange.h"
#include "merge/refusals.h"
#include "merge/run_summary.h"
#include "pc/files/dos_name.h"
#include "screen/db_error_report.h"
#include "screen/message_box.h"

namespace jb::merge {

bool DiagnosticMode(const std::string& command_line) {
  const size_t start = command_line.find_first_not_of(' ');
  // An empty or all-blank line ends here: substr would throw if given npos as its start.
  if (start == std::string::npos) return false;
  return pc::AsciiUpper(command_line.substr(start)).find("/DEBUG") != std::string::npos;
}

void EndOnDbError(MergeContext& m, int16_t status, const std::string& operation) {
  // A run that could not create them (a read-only directory) has none to leave.
  std::string new_files;
  for (const char* name : {kNewTable, kNewIndex}) {
    pc::FileStatus file;
    if (m.file_system.Status(name, file) != 0) continue;
    new_files += (new_files.empty() ? "" : " and ") + std::string(name);
  }
  EndOnDbError(m, status, operation,
               DatabaseErrorSummary(m.report.step, status, operation, new_files));
}

void EndOnDbError(MergeContext& m, int16_t status, const std::string& operation,
                  const std::string& summary) {
  // Both are stored before the report is shown, so they hold however that display ends.
  m.report.summary = summary;
  m.report.outcome = Outcome::DatabaseError;
  screen::ReportDbError(m.con, status, operation);
  throw RunEnd{Outcome::DatabaseError};
}

void EndRun(MergeContext& m, Outcome outcome, const std::string& message) {
  m.report.outcome = outcome;
  int16_t reply = 0;
  screen::ShowMessage(m.con, message, 1, reply);
  throw RunEnd{outcome};
}

void Refuse(MergeContext& m, const Refusal& refusal) {
  m.report.summary = RefusedLine(refusal);
  ShowRefusal(m, refusal.shown);
}

bool SyncNames(MergeContext& m, const std::string& summary, Outcome outcome) {
  m.report.outcome = outcome;  // the names are exchanged, whatever the key
  m.report.summary = summary;
  // Renames reach the disk with their directory: until then a power failure may bring
  // the old names back after the run has said the database was replaced.
  if (m.file_system.SyncDirectory("") == 0) return true;
  m.report.warnings += NamesNotSavedWarning();
  return false;
}

void ShowNamesNotSaved(MergeContext& m, const std::string& done) {
  int16_t reply = 0;
  screen::ShowMessage(m.con,
                      done +
                          ", but the disk reported an error|while saving the new names||Check "
                          "the disk before you go on",
                      1, reply);
}

bool AskToContinue(MergeContext& m, const std::string& text) {
  if (m.answer != Answer::Asked) {
    screen::ShowAnswered(m.con, text, m.answer == Answer::Yes);
    return m.answer == Answer::Yes;
  }
  int16_t reply = 0;
  screen::ShowMessage(m.con, text, 2, reply);
  // Any reply other than 1 counts as no.
  return reply == 1;
}

std::string BoxLines(const std::string& text) {
  constexpr size_t kWidth = 76;
  std::string lines, line;
  // The bound includes text.size(), so an empty text or one ending in a separator gets a last pass
  // with an empty word.
  for (size_t at = 0; at <= text.size();) {
    const size_t end = std::min(text.find_first_of(" |", at), text.size());
    const std::string word = text.substr(at, end - at);
    // The 1 is the blank that would join them: after 70 characters a word of 5 fits (76), one of 6
    // starts a new line (77). A word longer than the width is not cut but stands on its own line.
    if (!line.empty() && line.size() + 1 + word.size() > kWidth) {
      lines += line + "|";
      line.clear();
    } else if (!line.empty()) {
      line += ' ';
    }
    line += word;
    // A line the text ends itself.
    if (end < text.size() && text[end] == '|') {
      lines += line + "|";
      line.clear();
    }
    // Steps over the separator; after the last word this passes text.size() and ends the loop.
    at = end + 1;
  }
  return lines + line;
}

void ShowRefusal(MergeContext& m, const std::string& text) {
  EndRun(m, Outcome::Refused,
         text + "||JOINBASE will not proceed, due to the danger of loss of data");
}

}  // namespace jb::merge

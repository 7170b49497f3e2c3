#pragma once

#include <string>

#include "dbase/engine.h"
#include "dosfile/file_routines.h"
#include "merge/entry_report.h"
#include "merge/outcome.h"
#include "merge/run_report.h"
#include "pc/files/file_system.h"
#include "screen/console/console.h"
#include "screen/console/display.h"
#include "screen/progress_bar.h"

namespace jb::merge {

// Who answers the run's question: a person at the keyboard, or --yes or --no.
enum class Answer { Asked, Yes, No };

// What the merge works with, made once by main (or a test) and passed along.
struct MergeContext {
  console::Console& con;
  console::Display& display;
  screen::ProgressBar& progress;
  dosfile::FileRoutines& file_routines;
  dbase::Engine& db;
  pc::FileSystem& file_system;
  std::string command_line;
  Answer answer = Answer::Asked;
  RunReport report{};
  // Told of every entry when the run writes a report of them (--report); else none.
  EntryReport* entry_report = nullptr;
};

// "/DEBUG" anywhere in the command line, in any case, leading blanks removed. Asked anew
// at each diagnostic note; nothing keeps the answer.
bool DiagnosticMode(const std::string& command_line);

// Shows the failed database operation and ends the program.
[[noreturn]] void EndOnDbError(MergeContext& m, int16_t status, const std::string& operation);
// The same, with the caller's summary.
[[noreturn]] void EndOnDbError(MergeContext& m, int16_t status, const std::string& operation,
                               const std::string& summary);

// Shows the message with a key wait and ends the run with outcome, which is decided
// before the wait.
[[noreturn]] void EndRun(MergeContext& m, Outcome outcome, const std::string& message);

// Why a run will not go on: the lines of its box, and the words for standard error
// after "joinbase: refused: ", why and what to do (refusals.h has them all).
struct Refusal {
  std::string shown;
  std::string said;
};

// Shows why the run will not go on, with the warning of the danger of loss of data, waits
// for a key and ends the program; the summary says why and what to do on standard error
// afterwards.
[[noreturn]] void Refuse(MergeContext& m, const Refusal& refusal);
// Makes the exchanged names durable, with the run's end decided and its summary set first,
// so that however the program ends from here the summary is true. When the disk reports
// an error, the summary says so too and the answer is false: the caller's last box must
// say it.
bool SyncNames(MergeContext& m, const std::string& summary, Outcome outcome);
// The last box of a run whose names SyncNames could not save: done says what was done.
void ShowNamesNotSaved(MergeContext& m, const std::string& done);

// The yes/no question in its box: asked, or, when the command line answered it, shown
// with that answer as if it had been typed. True for yes.
bool AskToContinue(MergeContext& m, const std::string& text);

// Text broken at blanks into lines of a message box ("|" between them) that hold it whole.
std::string BoxLines(const std::string& text);

// Shows text as a refusal's box, as Refuse does, and ends the program with the summary
// the run holds already.
[[noreturn]] void ShowRefusal(MergeContext& m, const std::string& text);

}  // namespace jb::merge

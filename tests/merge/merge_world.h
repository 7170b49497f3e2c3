#pragma once

#include <unistd.h>

#include <optional>
#include <string>

#include "dbase/engine.h"
#include "dosfile/file_routines.h"
#include "merge/merge_context.h"
#include "merge/merge_run.h"
#include "merge/undo_run.h"
#include "pc/dos/dos.h"
#include "pc/files/existing_files_read_only.h"
#include "pc/files/posix_file_system.h"
#include "pc/machine/program_end.h"
#include "pc/testing/fault_injecting_file_system.h"
#include "pc/testing/fixed_clock.h"
#include "screen/console/display.h"
#include "screen/progress_bar.h"
#include "support/guarded_reads.h"
#include "support/temp_dir.h"
#include "support/test_pc.h"

namespace jb::test {

// The whole program in one test: a directory of its own (made the current one), real
// files behind the fault-injecting layer, a scripted keyboard and the virtual clock.
struct MergeWorld {
  MergeWorld() {
    if (getcwd(previous, sizeof previous) == nullptr || chdir(dir.Path().c_str()) != 0) {
      std::abort();
    }
  }
  ~MergeWorld() {
    if (chdir(previous) != 0) std::abort();
  }

  // Runs the merge; how it ended, or nothing when the PC ended it (input ended).
  std::optional<merge::Outcome> Run(const std::string& command_line = "") {
    context.command_line = command_line;
    try {
      return merge::MergeRun(context).Run();
    } catch (const pc::ProgramEnd&) {
      return std::nullopt;
    }
  }

  // The same for joinbase --undo.
  std::optional<merge::Outcome> RunUndo() {
    try {
      return merge::UndoRun(context).Run();
    } catch (const pc::ProgramEnd&) {
      return std::nullopt;
    }
  }

  // Whether what joinbase would write to standard error, the summary and the warnings
  // after it, says the text.
  bool Said(const std::string& text) const {
    return (context.report.summary + context.report.warnings).find(text) != std::string::npos;
  }

  TempDir dir;
  char previous[4096] = {};
  TestPc pc;
  console::Display display{pc.machine};
  screen::ProgressBar progress{pc.con};
  pc::PosixFileSystem posix{GuardedBusErrors()};
  pc::FaultInjectingFileSystem file_system{posix};
  // As in joinbase: files that were there before are only read.
  pc::ExistingFilesReadOnly sources_read_only{file_system};
  pc::Dos dos{sources_read_only};
  dosfile::FileRoutines file_routines{dos};
  pc::FixedClock clock;
  dbase::Engine db{sources_read_only, clock, [](const char*) -> const char* { return nullptr; }};
  merge::MergeContext context{pc.con, display, progress, file_routines, db, sources_read_only, ""};
};

}  // namespace jb::test

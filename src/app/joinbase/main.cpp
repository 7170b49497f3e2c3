// joinbase: merges the user's company directory with the one supplied with a release.
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

#include "app/joinbase/merge_exit_status.h"
#include "app/session.h"
#include "dbase/engine.h"
#include "dosfile/file_routines.h"
#include "merge/merge_run.h"
#include "merge/run_summary.h"
#include "pc/dos/dos.h"
#include "pc/dos/existing_files_read_only.h"
#include "pc/dos/posix_file_system.h"
#include "pc/machine/machine.h"
#include "pc/time/real_time.h"
#include "screen/console/console.h"
#include "screen/console/display.h"
#include "screen/progress_bar.h"

namespace {

const char kUsage[] = "Usage: joinbase [/DEBUG] [--quiet]   (joinbase --help tells more)\n";

const char kHelp[] =
    "Usage: joinbase [/DEBUG] [--quiet]\n"
    "\n"
    "Merges the company directory in the current directory: the user's KVARDB.DAT and\n"
    "KVARNDX.DAT and the supplied KVARDB.DEF and KVARNDX.DEF become KVARDB.NEW and\n"
    "KVARNDX.NEW, the user's companies first. On a yes, the new pair takes the .DAT\n"
    "names and the user's pair is kept as KVARDB.OLD and KVARNDX.OLD. While a .OLD file\n"
    "exists, joinbase refuses to run.\n"
    "\n"
    "  /DEBUG      show diagnostic notes (anywhere on the line, in any case)\n"
    "  --quiet     write no summary to standard error at the end\n"
    "  --help      show this text\n"
    "  --version   show the version\n"
    "\n"
    "A terminal gets the full screen; otherwise the screen is printed as text and each\n"
    "byte of standard input answers one key wait. NO_COLOR set: no colours.\n"
    "Environment: DBFILES, DBPOOL (KiB), DBHEAP (KiB) size the database services.\n"
    "\n"
    "When the screen is given back, a few lines on standard error say what was done.\n"
    "\n"
    "Exit status: 0 merged or declined; 2 refused (a backup exists, a name is in the way,\n"
    "nothing to merge, or another joinbase works in this directory), or an exchange left\n"
    "part-way not finished; 3 a database error was reported; 4 nothing was renamed (a\n"
    "rename failed and was put back, or a source changed while the question waited); 6\n"
    "the names could not be exchanged nor all put back (run joinbase again to finish); 5\n"
    "input ended while a question awaited its answer; 130 interrupted; 64 an unknown\n"
    "option; 70 internal error.\n";

std::string CurrentDirectory() {
  char path[4096];
  return getcwd(path, sizeof path) != nullptr ? path : "";
}

// How the run ended: the exit status, and the lines for standard error once the screen
// is given back.
struct RunResult {
  int status = 0;
  std::string summary;
};

// How the PC ended the run, if it did, then what the run did up to there.
std::string SummaryOf(const jb::merge::RunReport& report,
                      const std::optional<jb::pc::EndReason>& ended) {
  std::string text;
  if (ended == jb::pc::EndReason::Interrupted) text = "joinbase: interrupted.\n";
  if (ended == jb::pc::EndReason::InputEnded && !report.outcome) {
    text = "joinbase: standard input ended while a key was awaited.\n";
  }
  return text + (!report.summary.empty()
                     ? report.summary
                     : jb::merge::SummaryLine("your database was not changed. KVARDB.NEW and"
                                              " KVARNDX.NEW may be incomplete; the next run builds "
                                              "them afresh."));
}

RunResult RunMerge(jb::pc::Backend& backend, const std::string& command_line) {
  using namespace jb;
  pc::Machine machine(backend, backend.HasColours() ? pc::ColourTerminalAdapter()
                                                    : pc::MonochromeTerminalAdapter());
  console::Console con(machine);
  console::Display display(machine);
  screen::ProgressBar progress(con);
  pc::PosixFileSystem posix;
  // The user's pair and the supplied pair are only ever read.
  pc::ExistingFilesReadOnly file_system(posix);
  pc::Dos dos(file_system);
  dosfile::FileRoutines file_routines(dos);
  pc::SystemClock clock;
  dbase::Engine db(file_system, clock, dbase::ProcessEnvironment);
  merge::MergeContext context{con, display, progress, file_routines, db, file_system, command_line};
  // Its name may hold anything, a terminal's controls too.
  context.report.directory = merge::Escaped(CurrentDirectory());
  RunResult result;
  std::optional<pc::EndReason> ended;
  try {
    result.status = app::ExitStatusFor(merge::MergeRun(context).Run());
  } catch (const pc::ProgramEnd& end) {
    ended = end.reason;
    // Input that ends at the key leaving a report (`printf y | joinbase` when the
    // exchange fails) does not change how the run ended.
    const bool decided = end.reason == pc::EndReason::InputEnded && context.report.outcome;
    result.status =
        decided ? app::ExitStatusFor(*context.report.outcome) : app::ExitStatusFor(end.reason);
  }
  machine.Finish();
  result.summary = SummaryOf(context.report, ended);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  std::string command_line;
  bool quiet = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--help") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (argument == "--version") {
      std::printf("joinbase %s\n", JOINBASE_VERSION);
      return 0;
    }
    if (argument == "--quiet") {
      quiet = true;
      continue;
    }
    // A mistyped option must not start a merge.
    if (argument[0] == '-') {
      std::fprintf(stderr, "joinbase: unknown option %s\n%s", jb::merge::Escaped(argument).c_str(),
                   kUsage);
      return jb::app::kExitUsage;
    }
    if (!command_line.empty()) command_line += ' ';
    command_line += argument;
  }
  // The summary waits until the screen is given back, so that it stays in view.
  RunResult result;
  const int status = jb::app::RunOnScreen("joinbase", [&](jb::pc::Backend& backend) {
    result = RunMerge(backend, command_line);
    return result.status;
  });
  std::fflush(stdout);
  if (!quiet) std::fputs(result.summary.c_str(), stderr);
  return status;
}

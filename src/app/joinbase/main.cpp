// joinbase: merges the user's company directory with the one supplied with a release.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "app/joinbase/merge_exit_status.h"
#include "app/joinbase/options.h"
#include "app/process.h"
#include "app/program_output.h"
#include "app/session.h"
#include "app/version_text.h"
#include "dbase/engine.h"
#include "dosfile/program_files.h"
#include "merge/check_run.h"
#include "merge/merge_run.h"
#include "merge/refusals.h"
#include "merge/run_summary.h"
#include "merge/undo_run.h"
#include "pc/time/real_time.h"
#include "screen/console/program_screen.h"
#include "screen/progress_bar.h"

namespace jb::app {
namespace {

const char kHelp[] =
    "Usage: joinbase [OPTION]... [DIR]\n"
    "\n"
    "Merges the company directory in DIR, or in the current directory: the user's\n"
    "KVARDB.DAT and KVARNDX.DAT and the supplied KVARDB.DEF and KVARNDX.DEF become\n"
    "KVARDB.NEW and KVARNDX.NEW, the user's companies first. On a yes, the new pair\n"
    "takes the .DAT names and the user's pair is kept as KVARDB.OLD and\n"
    "KVARNDX.OLD. While a .OLD file exists, joinbase refuses to merge.\n"
    "\n"
    "  --check      check both pairs as a merge would, change nothing, say what was\n"
    "               found\n"
    "  --undo       put the previous database (the .OLD pair) back, the merged one\n"
    "               aside as KVARDB.NEW and KVARNDX.NEW\n"
    "  --yes, --no  answer \"OK to continue?\" (the merge's or the undo's) unasked\n"
    "  -q, --quiet  after a merge, an undo or a no, say only what the checks found;\n"
    "               with --check, only the pairs that are not sound\n"
    "  /DEBUG       show diagnostic notes (anywhere before --, in any case)\n"
    "  -h, --help   show this text\n"
    "  --version    show the version\n"
    "  --           end the options (for a DIR that begins with -)\n"
    "\n"
    "A terminal on standard input gets the full screen, drawn there wherever standard\n"
    "output goes; otherwise the screen is printed as text and each byte of standard\n"
    "input answers one key wait. NO_COLOR set and not empty: no colours.\n"
    "Environment: DBFILES, DBPOOL (KiB), DBHEAP (KiB) size the database services.\n"
    "\n"
    "When the screen is given back, lines on standard error, each beginning\n"
    "\"joinbase: \", say what was done. --check says what it found on standard\n"
    "output.\n"
    "\n"
    "Exit status: 0 merged, undone or declined, or --check found the pairs sound; 1\n"
    "--check found a pair that is not sound; 2 refused (a backup exists, a name is\n"
    "in the way, nothing to merge or to undo, a table or an index without the other,\n"
    "another joinbase works in this directory, --yes or --no facing a .NEW pair an\n"
    "undo may have set aside or an exchange left part-way, or --check facing one),\n"
    "or an exchange left part-way not finished; 3 a database error was reported; 4\n"
    "nothing was renamed (a rename failed and was put back, or a file it read\n"
    "changed while the question waited); 6 the names could not be exchanged nor all\n"
    "put back (run joinbase again to finish); 5 input ended while a question awaited\n"
    "its answer; 64 a mistake on the command line; 74 this text, the version or the\n"
    "check's report could not be written; 70 internal error. A signal ends it by\n"
    "itself once the terminal is given back: 128 + its number (130 Ctrl-C, 143 kill,\n"
    "129 a closed terminal).\n";

std::string CurrentDirectory() {
  char path[4096];
  return getcwd(path, sizeof path) != nullptr ? path : "";
}

// Works in the directory as if started there; a status when it cannot.
int EnterDirectory(const std::string& directory) {
  const std::string shown = Escaped(directory);
  struct stat st {};
  const int err = stat(directory.c_str(), &st) != 0 ? errno : S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  if (err == ENOENT || err == ENOTDIR) {
    std::fprintf(stderr, "joinbase: %s %s\n", shown.c_str(),
                 err == ENOENT ? "is not there" : "is not a directory");
    SayUsage();
    return kExitUsage;
  }
  if (err != 0 || chdir(directory.c_str()) != 0) {
    std::fprintf(stderr, "joinbase: refused: cannot work in %s (%s)\n", shown.c_str(),
                 std::strerror(err != 0 ? err : errno));
    return ExitStatusFor(merge::Outcome::Refused);
  }
  return 0;
}

// The files and the database services of a joinbase run, alike for every command. The
// user's pair and the supplied pair are only ever read.
struct Database {
  dosfile::ProgramFiles files;
  pc::SystemClock clock;
  dbase::Engine db{files.files, clock, dbase::ProcessEnvironment};
};

// joinbase --check: what it found on standard output, no screen.
int RunCheck(const Options& options) {
  Database database;
  const merge::CheckReport report =
      merge::CheckPairs(database.files.files, database.db, Escaped(CurrentDirectory()));
  if (report.refusal) {
    std::fputs(merge::RefusedLine(*report.refusal).c_str(), stderr);
    return ExitStatusFor(merge::Outcome::Refused);
  }
  if (const int status = PrintToStandardOutput("joinbase", CheckWords(report, options.quiet));
      status != 0) {
    return status;
  }
  return report.Sound() ? 0 : kExitNotSound;
}

// How the run ended: the exit status, and the lines for standard error once the screen
// is given back.
struct RunResult {
  int status = 0;
  std::string summary;
  std::string warnings;
  // Only the account of a run that did what was asked, or was answered no.
  bool only_an_account = false;
};

// The merge or the undo on the screen.
RunResult RunOnMachine(pc::Backend& backend, const Options& options) {
  console::ProgramScreen pc(backend);
  screen::ProgressBar progress(pc.con);
  Database database;
  merge::MergeContext context{pc.con,
                              pc.display,
                              progress,
                              database.files.routines,
                              database.db,
                              database.files.files,
                              options.command_line,
                              options.answer};
  // Its name may hold anything, a terminal's controls too.
  context.report.directory = Escaped(CurrentDirectory());
  RunResult result;
  std::optional<merge::Outcome> outcome;
  std::optional<pc::EndReason> ended;
  try {
    outcome = options.command == Command::Undo ? merge::UndoRun(context).Run()
                                               : merge::MergeRun(context).Run();
    result.status = ExitStatusFor(*outcome);
  } catch (const pc::ProgramEnd& end) {
    ended = end.reason;
    // Input that ends at the key leaving a report (`printf y | joinbase` when the
    // exchange fails) does not change how the run ended.
    if (end.reason == pc::EndReason::InputEnded) outcome = context.report.outcome;
    result.status = outcome ? ExitStatusFor(*outcome) : ExitStatusFor(end);
  }
  pc.machine.Finish();
  result.summary = merge::RunSummary(context.report, ended, options.command == Command::Undo);
  result.warnings = context.report.warnings;
  result.only_an_account = outcome == merge::Outcome::Merged ||
                           outcome == merge::Outcome::Declined || outcome == merge::Outcome::Undone;
  return result;
}

int Main(int argc, char** argv) {
  if (!PrepareProcess()) return kExitInternalError;
  // The screen is shown, and a terminal read, in the locale's characters.
  std::setlocale(LC_CTYPE, "");
  const std::optional<Options> options = ReadOptions(argc, argv);
  if (!options) return kExitUsage;
  if (options->help) return PrintToStandardOutput("joinbase", kHelp);
  if (options->version) return PrintToStandardOutput("joinbase", VersionText("joinbase"));
  if (!options->directory.empty()) {
    if (const int status = EnterDirectory(options->directory); status != 0) return status;
  }
  if (options->command == Command::Check) return RunCheck(*options);
  // The summary waits until the screen is given back, so that it stays in view.
  RunResult result;
  const int status = RunOnScreen("joinbase", [&](pc::Backend& backend) {
    result = RunOnMachine(backend, *options);
    return result.status;
  });
  std::fflush(stdout);
  if (!options->quiet || !result.only_an_account) std::fputs(result.summary.c_str(), stderr);
  std::fputs(result.warnings.c_str(), stderr);
  return EndProcess(status);
}

}  // namespace
}  // namespace jb::app

int main(int argc, char** argv) {
  return jb::app::Main(argc, argv);
}

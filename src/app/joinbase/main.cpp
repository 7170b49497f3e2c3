// joinbase: merges the user's company directory with the one supplied with a release.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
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
#include "merge/exchange.h"
#include "merge/merge_run.h"
#include "merge/name_checks.h"
#include "merge/refusals.h"
#include "merge/report/finding_rows.h"
#include "merge/report/merge_report.h"
#include "merge/report/report_file.h"
#include "merge/report/report_words.h"
#include "merge/run_summary.h"
#include "merge/undo_run.h"
#include "pc/files/descriptor.h"
#include "pc/files/dos_name.h"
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
    "  --report=FILE  write a new FILE (- for standard output), CSV: a row for every\n"
    "               company of both pairs, what became of it and where the supplied\n"
    "               record differs from yours; with --check, a row a finding\n"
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
    "or an exchange left part-way not finished; 3 a database error was reported, a\n"
    "file could not be read (with --check: its pair was not checked), or the report\n"
    "could not be written; 4 nothing was renamed (a rename failed and was put back,\n"
    "or a file it read changed while the question waited); 6 the names could not be\n"
    "exchanged nor all put back (run joinbase again to finish); 5 input ended while\n"
    "a question awaited its answer; 64 a mistake on the command line; 74 this text,\n"
    "the version or the check's report could not be written; 70 internal error. A\n"
    "signal ends it by itself once the terminal is given back: 128 + its number (130\n"
    "Ctrl-C, 143 kill, 129 a closed terminal).\n";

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

// A mistake in --report FILE, said on standard error: FILE must become a new file (a link
// there is no new file either), in a directory that is there. False when there is none.
bool ReportNameMistaken(const std::string& name) {
  if (name == "-") return false;
  const std::string shown = Escaped(name);
  std::string mistake;
  struct stat st {};
  if (lstat(name.c_str(), &st) == 0) {
    mistake = shown + (S_ISLNK(st.st_mode) ? " is a link" : " is there already") +
              ": the report is written only to a new file";
  } else if (errno != ENOENT) {
    mistake = "the report cannot be " + shown + " (" + std::strerror(errno) + ")";
  } else {
    const size_t slash = name.find_last_of('/');
    const std::string directory = slash == std::string::npos ? "."
                                  : slash == 0               ? "/"
                                                             : name.substr(0, slash);
    if (stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      mistake = "the report " + shown + " cannot be made: its directory is not there";
    }
  }
  if (mistake.empty()) return false;
  std::fprintf(stderr, "joinbase: %s\n", mistake.c_str());
  SayUsage();
  return true;
}

// Whether --report FILE names one of the files joinbase works with, in the directory it
// works in (in any letter case, as it finds them): the merge would read it, remove it or
// rename onto it. Said on standard error.
bool ReportTakesAFileOfTheRun(const std::string& name, int start_directory) {
  if (name == "-") return false;
  const size_t slash = name.find_last_of('/');
  const std::string directory = slash == std::string::npos ? "."
                                : slash == 0               ? "/"
                                                           : name.substr(0, slash);
  const std::string last =
      pc::AsciiUpper(slash == std::string::npos ? name : name.substr(slash + 1));
  struct stat there {
  }, here{};
  if (fstatat(start_directory, directory.c_str(), &there, 0) != 0 || stat(".", &here) != 0 ||
      there.st_dev != here.st_dev || there.st_ino != here.st_ino) {
    return false;
  }
  for (const char* file : merge::kProgramNames) {
    if (last != file) continue;
    std::fprintf(stderr, "joinbase: the report cannot be %s: that is %s, a file of the merge\n",
                 Escaped(name).c_str(), file);
    SayUsage();
    return true;
  }
  return false;
}

// The report as the words name it.
std::string ReportShown(const std::string& name) {
  return name == "-" ? "standard output" : Escaped(name);
}

// The files and the database services of a joinbase run, alike for every command. The
// user's pair and the supplied pair are only ever read.
struct Database {
  dosfile::ProgramFiles files{GuardMappedReads() ? pc::BusErrors::Guarded
                                                 : pc::BusErrors::Unguarded};
  pc::SystemClock clock;
  dbase::Engine db{files.files, clock, dbase::ProcessEnvironment};
};

// joinbase --check: what it found on standard output, no screen; with --report, each
// finding a row of the report too (and the words on standard error, when the report
// takes standard output).
int RunCheck(const Options& options, int start_directory) {
  Database database;
  std::optional<report::ReportFile> file;
  std::optional<report::FindingRows> rows;
  merge::EachPairFinding each;
  if (!options.report.empty()) {
    file.emplace(options.report, start_directory);
    rows.emplace(*file, merge::NewPairPermissions(merge::NameScan::Take(database.files.files)));
    each = [&rows](const char* table, const char* index, const std::string& finding, double record,
                   const std::string& key) { rows->Add(table, index, finding, record, key); };
  }
  const merge::CheckReport report =
      merge::CheckPairs(database.files.files, database.db, Escaped(CurrentDirectory()), each);
  if (report.refusal) {
    std::fputs(merge::RefusedLine(*report.refusal).c_str(), stderr);
    return ExitStatusFor(merge::Outcome::Refused);
  }
  if (rows) {
    if (const int error = rows->Complete(); error != 0) {
      file->RemoveIncomplete();
      std::fprintf(stderr, "joinbase: the report %s could not be written: %s\n",
                   ReportShown(options.report).c_str(), std::strerror(error));
      return kExitOutputLost;
    }
  }
  const std::string words = CheckWords(report, options.quiet);
  if (file && file->ToStandardOutput()) {
    std::fputs(words.c_str(), stderr);
  } else if (const int status = PrintToStandardOutput("joinbase", words); status != 0) {
    return status;
  }
  // A file that could not be read was not checked, which is no finding either way.
  if (!report.Read()) return kExitDatabaseError;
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
RunResult RunOnMachine(pc::Backend& backend, const Options& options, int start_directory) {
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
  std::optional<report::ReportFile> report_file;
  std::optional<report::MergeReport> entries;
  if (!options.report.empty()) {
    report_file.emplace(options.report, start_directory);
    entries.emplace(*report_file, ReportShown(options.report));
    context.entry_report = &*entries;
  }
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
  // A report cut short by the run's end would pass for a whole one.
  entries.reset();
  if (report_file && report_file->RemoveIncomplete()) {
    result.summary += report::ReportRemovedLine(ReportShown(options.report));
  }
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
  if (ReportNameMistaken(options->report)) return kExitUsage;
  if (options->report == "-" && options->command == Command::Merge && OutputIsInputsTerminal()) {
    std::fputs(
        "joinbase: --report - would write the report over the screen: send standard output"
        " elsewhere, or give --report a file\n",
        stderr);
    SayUsage();
    return kExitUsage;
  }
  // A report's name is the user's, from where joinbase was started.
  const pc::Descriptor start_directory(
      options->report.empty() ? -1 : open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!options->report.empty() && !start_directory.IsOpen()) {
    std::fprintf(stderr, "joinbase: cannot keep the directory of the report: %s\n",
                 std::strerror(errno));
    return kExitInternalError;
  }
  if (!options->directory.empty()) {
    if (const int status = EnterDirectory(options->directory); status != 0) return status;
  }
  if (ReportTakesAFileOfTheRun(options->report, start_directory.Get())) return kExitUsage;
  // A reader of standard output that goes away is a report that cannot be written, said
  // as such, not a death by SIGPIPE with the terminal in the screen's modes.
  if (options->report == "-") std::signal(SIGPIPE, SIG_IGN);
  if (options->command == Command::Check) return RunCheck(*options, start_directory.Get());
  // The summary waits until the screen is given back, so that it stays in view.
  RunResult result;
  const int status = RunOnScreen(
      "joinbase",
      [&](pc::Backend& backend) {
        result = RunOnMachine(backend, *options, start_directory.Get());
        return result.status;
      },
      options->report == "-");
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

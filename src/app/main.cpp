// joinbase: merges the user's company directory with the one supplied with a release.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/exit_status.h"
#include "app/session.h"
#include "dbase/engine.h"
#include "dosfile/file_routines.h"
#include "merge/merge_run.h"
#include "pc/dos/dos.h"
#include "pc/dos/posix_file_system.h"
#include "pc/machine/machine.h"
#include "screen/console/console.h"
#include "screen/console/display.h"
#include "screen/progress_bar.h"

namespace {

// The exit statuses listed here repeat what app::ExitStatusFor and RunOnScreen give, so a change
// there has to be made in this text too.
const char kHelp[] =
    "Usage: joinbase [/DEBUG]\n"
    "\n"
    "Merges the company directory in the current directory: the user's KVARDB.DAT and\n"
    "KVARNDX.DAT and the supplied KVARDB.DEF and KVARNDX.DEF become KVARDB.NEW and\n"
    "KVARNDX.NEW, the user's companies first. On a yes, the new pair takes the .DAT\n"
    "names and the user's pair is kept as KVARDB.OLD and KVARNDX.OLD. While a .OLD file\n"
    "exists, joinbase refuses to run.\n"
    "\n"
    "  /DEBUG      show diagnostic notes (anywhere on the line, in any case)\n"
    "  --help      show this text\n"
    "  --version   show the version\n"
    "\n"
    "A terminal gets the full screen; otherwise the screen is printed as text and each\n"
    "byte of standard input answers one key wait. NO_COLOR set: no colours.\n"
    "Environment: DBFILES, DBPOOL (KiB), DBHEAP (KiB) size the database services.\n"
    "\n"
    "Exit status: 0 merged or declined; 2 refused (a backup exists, or another joinbase\n"
    "works in this directory); 3 a database error was reported; 4 the names could not be\n"
    "exchanged and were put back; 5 input ended while a key was awaited; 130 interrupted;\n"
    "70 internal error.\n";

// Builds what the merge works with, runs it and turns its outcome into an exit status. Each object
// is made from those above it and so is destroyed before them; the order of the declarations
// matters for that reason.
int RunMerge(jb::pc::Backend& backend, const std::string& command_line) {
  using namespace jb;
  // The backend decides the adapter: one without colours, as when NO_COLOR is set, gets the
  // monochrome one.
  pc::Machine machine(backend, backend.HasColours() ? pc::ColourTerminalAdapter()
                                                    : pc::MonochromeTerminalAdapter());
  console::Console con(machine);
  console::Display display(machine);
  screen::ProgressBar progress(con);
  pc::PosixFileSystem file_system;
  pc::Dos dos(file_system);
  dosfile::FileRoutines files(dos);
  dbase::Engine db(file_system, dbase::ProcessEnvironment);
  merge::MergeContext context{con, display, progress, files, db, file_system, command_line};
  int status = 0;
  // The run ends in one of two ways, by returning its outcome or by throwing ProgramEnd from
  // somewhere inside, and both become a status through ExitStatusFor. Other exceptions pass
  // through, skipping Finish, to RunOnScreen, which reports those derived from std::exception as
  // an internal error.
  try {
    status = app::ExitStatusFor(merge::MergeRun(context).Run());
  } catch (const pc::ProgramEnd& end) {
    status = app::ExitStatusFor(end.reason);
  }
  // Reached after a normal return and after a ProgramEnd alike, while the backend still exists.
  machine.Finish();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::string command_line;
  for (int i = 1; i < argc; ++i) {
    // The arguments are taken from left to right, and --help or --version ends the program at once
    // wherever it stands: joinbase /DEBUG --help prints the help and merges nothing.
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("joinbase %s\n", JOINBASE_VERSION);
      return 0;
    }
    // Arguments are joined by one blank, with none in front: /DEBUG and X become "/DEBUG X".
    if (!command_line.empty()) command_line += ' ';
    command_line += argv[i];
  }
  // Capturing by reference is enough, since RunOnScreen calls the function before it returns and
  // command_line lives until then.
  return jb::app::RunOnScreen(
      "joinbase", [&](jb::pc::Backend& backend) { return RunMerge(backend, command_line); });
}

/*
 * Leaves the program's screen for a notice and then for a child command interpreter, waiting until
 * that ends.
 */
#include "screen/library/dos_shell.h"

#include "pc/basic/run_time_errors.h"
#include "screen/frame.h"
#include "screen/library/numbered_files.h"

namespace jb::library {

void DosShell(ScreenLibrary& lib) {
  Console& con = lib.con;
  con.ClearScreen();
  screen::DrawFrame(con, 1, 1, 6, 80, 2);
  static constexpr const char* kNotice[] = {
      "Type EXIT to return to KVARNIX(tm).",
      "Do not adjust the system calendar or clock.",
      "If you change directories, you must change back to this directory,",
      "before typing EXIT to return to KVARNIX(tm).",
  };
  // Rows 2 to 5 hold the four lines, inside the frame.
  int16_t row = 2;
  for (const char* line : kNotice) {
    con.MoveCursor(row++, 3);
    con.WriteText(line);
  }
  con.MoveCursor(8, 1);
  int failure = 0, status = 0;
  // The start failure is only noted in here; it is turned into an exception after RunOutside has
  // returned.
  con.Machine().RunOutside([&](const pc::ChildStreams& streams) {
    failure = lib.dos.programs.Run("COMMAND", {}, streams, status);
  });
  if (failure != 0) throw RunTimeError(pc::RunTimeErrorForErrno(failure));
}

}  // namespace jb::library

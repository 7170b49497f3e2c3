/*
 * Builds a full-screen error report from one of two texts, then holds it until a key is pressed.
 * It only reports: control comes back to the caller as from any other call.
 */
#include "screen/library/fatal_error.h"

#include "pc/basic/run_time_errors.h"
#include "screen/frame.h"
#include "screen/key_waits.h"
#include "screen/library/tunes.h"

namespace jb::library {

void FatalError(ScreenLibrary& lib, int16_t error_number) {
  Console& con = lib.con;
  PlayTune(lib, 9);
  con.ClearScreen();
  // Keeps the first row free of text, as the frame's top edge is drawn there afterwards.
  con.WriteLine("");
  // A missing file has a remedy the user can apply, so this text gives no error number and asks
  // for no details.
  if (error_number == pc::run_time_error::kFileNotFound) {
    con.WriteLine("    Sorry, but KVARNIX(tm) can't find a required file.");
    con.WriteLine("    Please make sure that all data files");
    con.WriteLine("    which were supplied with KVARNIX(tm) are");
    con.WriteLine("    in the same directory as the program.");
  } else {
    // WriteText leaves the line open, so the number and the words after it continue on the same
    // row; WriteLine ends it.
    con.WriteText("    I'm very sorry, but fatal error number ");
    con.WriteNumber(error_number);
    con.WriteLine(" has been");
    con.WriteLine("    detected during execution of the program.");
    con.WriteLine("");
    con.WriteLine("    If you're so inclined, the authors would be very interested in");
    con.WriteLine("    hearing from you about this problem.  It would be most helpful");
    con.WriteLine("    if you could provide the following information:");
    con.WriteLine("");
    con.WriteLine("      1.  Your system's hardware configuration.");
    con.WriteLine("          a. Computer type, ram & disk size, printer type.");
    con.WriteLine("          b. Modem type and which port it is connected to.");
    con.WriteText("      2.  The version of DOS you are running (");
    con.WriteNumber(lib.DosVersion);
    con.WriteLine(").");
    con.WriteText("      3.  The program version (");
    con.WriteText(kProductLabel);
    con.WriteLine(")");
    con.WriteLine("      4.  Every entry you made to get to this point.");
    con.WriteLine("");
    con.WriteLine("    If you would like, you might try running the program again,");
    con.WriteLine("    avoiding the program option that caused this error, and");
    con.WriteLine("    perhaps the other options in the program will work.");
    con.WriteLine("");
  }
  // Drawn after the text, around what is already there; the texts are indented and stay clear of
  // its left edge.
  screen::DrawFrame(con, 1, 1, 24, 80, 2);
  screen::PressAnyKey(con);
}

}  // namespace jb::library

/*
 * Asks before it opens the printer, so a refusal leaves the file number unopened.
 */
#include "screen/library/prepare_printer.h"

#include "screen/library/numbered_files.h"
#include "screen/message_box.h"

namespace jb::library {

void PreparePrinter(ScreenLibrary& lib, int16_t file_number, int16_t& reply) {
  static constexpr char kQuestion[] =
      "Preparing to print.  Please align the paper now.||Ready to print?";
  screen::ShowMessage(lib.con, kQuestion, 2, reply);
  if (reply != 1) return;
  OpenFile(lib, "LPT1:", pc::ChannelMode::Output, file_number);
  // Mode 0 does not write reply, so the caller still gets the 1 from the question.
  screen::ShowMessage(lib.con, "Printing...", 0, reply);
}

}  // namespace jb::library

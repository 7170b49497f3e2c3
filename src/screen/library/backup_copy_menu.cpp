/*
 * Leads the user from a question about the diskette through a menu and a drive form to the
 * external copy program. The choice number ties the steps together: it is the place in Items, the
 * index of the proposed drives and the program's third argument. After each run, or a failed
 * start, the menu is offered again.
 */
#include "screen/library/backup_copy_menu.h"

#include <cstring>

#include "pc/machine/cp437.h"
#include "screen/library/entry_form.h"
#include "screen/library/item_menu.h"
#include "screen/message_box.h"

namespace jb::library {
namespace {

// The kinds of copy, by choice number, and the drives each proposes.
const std::vector<std::string>& Items() {
  // The order is fixed by kDefaultDrives and by the number handed to the copy program; moving an
  // entry means changing both.
  static const std::vector<std::string> items = {
      "BACKUP database from hard disk to diskette",
      "BACKUP KVARNIX(tm) from hard disk to diskette",
      "BACKUP KVARNIX(tm) from diskette to diskette",
      "Copy KVARNIX(tm) for a friend from hard disk to diskette",
      "Copy KVARNIX(tm) for a friend from diskette to diskette",
  };
  return items;
}
constexpr struct {
  const char* from;
  const char* to;
} kDefaultDrives[] = {{"C:", "A:"}, {"A:", "B:"}, {"C:", "A:"}, {"A:", "B:"}, {"A:", "B:"}};

// DISKDUP from to choice: each value one argument, so that nothing typed into the form
// can become a command or another argument.
void RunDiskdup(ScreenLibrary& lib, const std::string& from, const std::string& to,
                int16_t choice) {
  const std::vector<std::string> arguments = {pc::Cp437ToUtf8(from), pc::Cp437ToUtf8(to),
                                              std::string(1, static_cast<char>('0' + choice))};
  // failure tells whether the program could be started, and its value is an error number for
  // strerror. status is filled by the call but not looked at here, so only a failed start is
  // reported.
  int failure = 0, status = 0;
  // The callback fills failure by reference, and the message box waits until RunOutside has
  // returned, when the terminal is the console's again.
  lib.con.Machine().RunOutside([&](const pc::ChildStreams& streams) {
    failure = lib.dos.programs.Run("DISKDUP", arguments, streams, status);
  });
  if (failure == 0) return;
  int16_t reply = 0;
  screen::ShowMessage(lib.con,
                      std::string("The disk-copy program DISKDUP could not be started:|") +
                          std::strerror(failure) +
                          "||Set KVARNIX_DISKDUP to the program, or put DISKDUP on the PATH.",
                      1, reply);
}

}  // namespace

void BackupCopyMenu(ScreenLibrary& lib) {
  int16_t reply = 0;
  screen::ShowMessage(lib.con,
                      "When copying to diskette, KVARNIX(tm) requires"
                      "|that the destination diskette be pre-formatted."
                      "||Do you have a pre-formatted diskette ready?",
                      2, reply);
  // Reply 2 is the no; it ends the whole routine before any menu is shown.
  if (reply == 2) {
    screen::ShowMessage(lib.con, "Please pre-format the destination diskette first.", 1, reply);
    return;
  }
  const std::vector<std::string> labels = {"FROM which drive", "TO which drive"};
  for (;;) {
    int16_t choice = 0;
    ItemMenu(lib, "DUPLICATION MENU", Items(), 5, choice);
    // This test must come before the table lookup below, which a negative choice would index out
    // of bounds.
    if (choice < 0) return;
    // Rebuilt on each pass, so drives typed for one copy are not proposed for the next. Choice 1
    // starts from "A:" and "B:", and what the form leaves in the vector is what gets used.
    std::vector<std::string> drives = {kDefaultDrives[choice].from, kDefaultDrives[choice].to};
    EntryForm(lib, "KVARNIX(tm) program backup or copy",
              "Please enter FROM and TO disk drive information", 2, labels, drives);
    RunDiskdup(lib, drives[0], drives[1], choice);
  }
}

}  // namespace jb::library

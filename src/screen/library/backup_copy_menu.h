#pragma once

#include "pc/api.h"
#include "screen/library/screen_library.h"

namespace jb::library {

// The duplication menu. After a yes to the question whether a formatted diskette is
// ready (a no gets the advice to format one, and a return), the five kinds of copy are
// offered in an item menu until ESC; for each choice a form asks for the two drives,
// then the disk-copy program DISKDUP runs with the from drive, the to drive and the
// choice (0 to 4) as its three arguments, with the terminal, until it ends. A DISKDUP
// that cannot be started is said in a message box; the menu comes back either way.
JB_API void BackupCopyMenu(ScreenLibrary& lib);

}  // namespace jb::library

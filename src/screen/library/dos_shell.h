#pragma once

#include "pc/api.h"
#include "screen/library/screen_library.h"

namespace jb::library {

// A framed notice on rows 1 to 6, then the command interpreter ("COMMAND": the user's
// shell) with the cursor at row 8, column 1, until the user leaves it. The caller
// redraws. A shell that cannot be started raises RunTimeError for the caller to handle.
JB_API void DosShell(ScreenLibrary& lib);

}  // namespace jb::library

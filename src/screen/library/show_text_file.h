#pragma once

#include <string>

#include "pc/api.h"
#include "screen/library/screen_library.h"

namespace jb::library {

// Shows the text of file number 1, which the caller opened for input at the first line
// to show, 22 lines to a framed page under the title (cut to 76 characters), each line
// cut to 74. It ends at the file's end or the next section header (a line that begins
// with "** "), both with "Press any key to continue...", or at ESC, polled before each
// line and answered at the question between pages. File number 1 is closed on every way
// out; a file number 1 that is not open for input raises RunTimeError.
JB_API void ShowTextFile(ScreenLibrary& lib, const std::string& title);

}  // namespace jb::library

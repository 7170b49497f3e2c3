#pragma once

#include <cstdint>

#include "pc/api.h"
#include "screen/library/screen_library.h"

namespace jb::library {

// Which text files are in the current directory: available is 1 for KVARHELP.DAT plus 2
// for KVARINFO.DAT. Then a missing user's copy (.DAT) is replaced by the shipped default
// (.DEF), which is renamed to it: the table KVARDB and its index KVARNDX together, when
// both user's copies are missing and both defaults there, and then KVARMEMO. A rename that
// fails leaves the names as they were (FileError says why); nothing is shown.
JB_API void CheckDataFiles(ScreenLibrary& lib, int16_t& available);

}  // namespace jb::library

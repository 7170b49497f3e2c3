#pragma once

#include <string>

#include "pc/api.h"

namespace jb::pc {

// The Linux path of a DOS name: backslashes separate directories as slashes do; a drive
// letter ("A:") is refused with EINVAL, since Linux has no drives, and so is a name that
// holds a NUL byte (DOS would cut it there and reach another file). Returns 0 or errno.
JB_API int DosNameToPath(const std::string& dos_name, std::string& path);

// Splits "DIR/NAME" into the directory ("" for the current one) and the last name.
JB_API void SplitDirectory(const std::string& path, std::string& directory, std::string& name);

// Upper-cases a to z only, as DOS does.
JB_API std::string AsciiUpper(std::string text);

}  // namespace jb::pc

#pragma once

#include <cstdint>
#include <string>

#include "pc/api.h"
#include "screen/console/console.h"

namespace jb::screen {

// Shows a failed database operation's status and name in a box and waits for a key.
JB_API void ReportDbError(console::Console& con, int16_t status, const std::string& operation);

}  // namespace jb::screen

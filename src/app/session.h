#pragma once

#include <functional>

#include "pc/api.h"
#include "pc/machine/backend.h"

namespace jb::app {

// Runs a program's screen session on the backend its standard streams call for: the
// terminal when standard input is one and curses can drive it, plain text streams
// otherwise. When keys come from a terminal, the screen is drawn on that terminal even
// when standard output goes elsewhere; only input that is no terminal gets the plain
// screen on standard output, both in the characters of the locale the program set before
// (setlocale(LC_CTYPE, "")). NO_COLOR set (and not empty) turns colours off. Returns
// what `run` returns, once the terminal has been given back; a failure of the outside
// world is reported on standard error as "PROGRAM: what" and gives kExitInternalError.
// When standard output is taken for something else (output_taken), the screen never goes
// there: to the terminal keys come from, else nowhere.
JB_API int RunOnScreen(const char* program, const std::function<int(pc::Backend&)>& run,
                bool output_taken = false);

// Whether standard output is the terminal that standard input reads, where the screen is
// drawn.
JB_API bool OutputIsInputsTerminal();

}  // namespace jb::app

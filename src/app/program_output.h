#pragma once

#include <string>

namespace jb::app {

// What the mains write for people to read, beside the screen.

// Bytes from outside (a directory's name, an argument) as they may be written to a
// terminal: control characters, and bytes that are not UTF-8, as escapes ("\n", "\x1B"),
// and a backslash doubled, so that nothing in them can drive the terminal. Not the
// escapes of merge::VisibleText: those take the files' code page 437 bytes to the PC's
// screen, where every byte but NUL and FFh is a glyph of its own; these take the
// system's bytes to a UTF-8 terminal, where controls and broken UTF-8 must not pass.
std::string Escaped(const std::string& bytes);

// Writes text to standard output (the help, the version, a report) and makes sure it got
// there: 0, or, when standard output cannot take it (a full disk, /dev/full), says so on
// standard error after "PROGRAM: " and returns kExitOutputLost.
int PrintToStandardOutput(const char* program, const std::string& text);

}  // namespace jb::app

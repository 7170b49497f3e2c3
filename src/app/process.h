#pragma once

namespace jb::app {

// The process as a Linux program keeps it, at its start and at its end.

// First thing in main, before anything opens a file: descriptors 0 to 2 that are closed
// are opened on /dev/null, so that no file opened later takes their numbers (closed
// input reads as its end; closed output still fails every write with EBADF, so the
// screen's picture is lost and a report to it fails as it should); SIGXFSZ is ignored, so
// that a write beyond the file size limit fails as a full disk does instead of killing
// the program. False when /dev/null cannot be opened.
bool PrepareProcess();

// Before the files are opened: a bus error that a copy from a mapped file meets (another
// program cut the file short) ends that copy, which then reads the file instead, and any
// other goes to what SIGBUS did before (a handler the host program had, or the end of
// the program). Once for the process; whether it is in place, and the files' reads may
// be mapped (pc::BusErrors::Guarded).
bool GuardMappedReads();

// Last thing in main, after the terminal is given back and everything is written: a
// status that tells of a stop signal (128 + INT, TERM, HUP or QUIT) ends the program by
// that signal itself, its default action restored, so that a shell, `timeout` or a
// parent's wait see which (QUIT without a core: the program ended in order); any other
// status is returned for main to return.
int EndProcess(int status);

}  // namespace jb::app

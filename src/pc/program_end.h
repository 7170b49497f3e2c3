#pragma once

namespace jb::pc {

// Why the program ends. main turns it into the exit status.
enum class EndReason {
  Finished,       // merged, declined, or simply done
  Refused,        // a backup exists or another run holds the directory
  DatabaseError,  // a database operation failed and was reported
  NotReplaced,    // the exchange of names failed and was undone
  InputEnded,     // standard input ended while a key was awaited
  Interrupted,    // a signal asked the program to stop
};

// Thrown wherever the program ends early, so that every way out passes through main,
// which closes files and restores the terminal.
struct ProgramEnd {
  EndReason reason;
};

}  // namespace jb::pc

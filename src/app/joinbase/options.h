#pragma once

#include <optional>
#include <string>

#include "merge/merge_context.h"

namespace jb::app {

// What joinbase is asked to do.
enum class Command { Merge, Check, Undo };

struct Options {
  Command command = Command::Merge;
  merge::Answer answer = merge::Answer::Asked;
  bool quiet = false;
  // --report: where the report goes ("-" for standard output); empty for none.
  std::string report;
  bool help = false;
  bool version = false;
  // The /DEBUG words, as the merge's diagnostic mode looks for the switch in them.
  std::string command_line;
  // Where to work; empty for the current directory.
  std::string directory;
};

// Reads the command line as getopt_long does: options anywhere (unless POSIXLY_CORRECT is
// set), unambiguous abbreviations of the long ones, `--` ending them, and at most one
// operand, the directory. A word that is /DEBUG in any letter case, before `--`, is the
// diagnostic switch. --help and --version end the reading where they stand. Nothing when
// the command line is wrong: a message and the usage line are then on standard error.
std::optional<Options> ReadOptions(int argc, char** argv);

// The usage line that follows a mistake on the command line, on standard error.
void SayUsage();

}  // namespace jb::app

#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace jb::pc {

// The standard streams a child gets: a descriptor, or -1 for the program's own.
struct ChildStreams {
  int input = -1, output = -1, errors = -1;
};

// Starts `file` (looked up on PATH when it holds no slash) by exec with argv as given,
// never through a shell. The child starts with no signal blocked and the signals a
// terminal program changes at their defaults, in the program's environment with the
// NAME=value entries of `environment` added (in place of any of the same name). Returns 0
// or the errno of the failure.
int StartProcess(const std::string& file, const std::vector<std::string>& argv,
                 const ChildStreams& streams, pid_t& pid,
                 const std::vector<std::string>& environment = {});

// Waits for a child started so; exit_status is its exit code or 128 + its signal.
int WaitForProcess(pid_t pid, int& exit_status);

}  // namespace jb::pc

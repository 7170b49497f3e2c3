#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "pc/machine/stop_requests.h"

namespace jb::pc {

// The standard streams a child gets: a descriptor, or -1 for the program's own.
struct ChildStreams {
  int input = -1, output = -1, errors = -1;
};

// Starts `file` (looked up on PATH when it holds no slash) by exec with argv as given,
// never through a shell. The child starts with no signal blocked and the signals a
// terminal program changes at their defaults. Returns 0 or the errno of the failure.
int StartProcess(const std::string& file, const std::vector<std::string>& argv,
                 const ChildStreams& streams, pid_t& pid);

// Waits for a child started so; exit_status is its exit code or 128 + its signal. With
// stops, a request to stop ends the program meanwhile (the child is left to end alone).
int WaitForProcess(pid_t pid, int& exit_status, StopRequests* stops = nullptr);

}  // namespace jb::pc

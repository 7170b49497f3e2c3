#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "pc/api.h"
#include "pc/machine/child_streams.h"
#include "pc/machine/stop_requests.h"

namespace jb::pc {

// Starts `file` (looked up on PATH when it holds no slash) by exec with argv as given,
// never through a shell. The child starts with no signal blocked and the signals a
// terminal program changes at their defaults, in the program's environment with the
// NAME=value entries of `environment` added (in place of any of the same name). Returns 0
// or the errno of the failure.
JB_API int StartProcess(const std::string& file, const std::vector<std::string>& argv,
                        const ChildStreams& streams, pid_t& pid,
                        const std::vector<std::string>& environment = {});

// What a wait for a child does when this program is asked to stop meanwhile.
enum class OnStop {
  EndNow,  // ends the program at once (StopRequests::Check); the child ends alone
  // The child has the terminal and the request is passed on to it (TERM, HUP): the wait
  // goes on, and the request stays to end this program once the child is done.
  PassOn,
};

// Waits for a child started so; exit_status is its exit code or 128 + its signal. Null
// stops: nothing asks to stop.
JB_API int WaitForProcess(pid_t pid, int& exit_status, StopRequests* stops = nullptr,
                          OnStop on_stop = OnStop::EndNow);

}  // namespace jb::pc

#pragma once

#include "pc/api.h"
#include "pc/machine/stop_requests.h"

namespace jb::pc {

// Waits until `fd` is ready for `events` (POLLIN, POLLOUT; a hang-up or an error counts
// as ready, for the call that follows to meet), beside the stop requests: one that comes
// meanwhile ends the program at once (StopRequests::Check). Null stops: nothing asks.
// 0, or the errno of the wait.
JB_API int WaitUntilReady(int fd, short events, StopRequests* stops);

}  // namespace jb::pc

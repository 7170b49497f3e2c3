/*
 * Polls the descriptor beside the stop descriptor, with no timeout.
 */
#include "pc/outside/ready_wait.h"

#include <poll.h>

#include <cerrno>

namespace jb::pc {

int WaitUntilReady(int fd, short events, StopRequests* stops) {
  const int stop_fd = stops != nullptr ? stops->Descriptor() : -1;
  for (;;) {
    pollfd fds[2] = {{fd, events, 0}, {stop_fd, POLLIN, 0}};
    if (poll(fds, stop_fd >= 0 ? 2 : 1, -1) < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // Checked before readiness, so a stop request wins when both descriptors are ready.
    if (stops != nullptr) stops->Check();
    if (fds[0].revents != 0) return 0;
  }
}

}  // namespace jb::pc

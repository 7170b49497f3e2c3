#include "pc/backends/stop_signals.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include <stdexcept>

#include "pc/machine/program_end.h"

namespace jb::pc {

StopSignals::StopSignals() {
  sigset_t stop;
  sigemptyset(&stop);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&stop, s);
  if (sigprocmask(SIG_BLOCK, &stop, &saved_mask_) != 0) {
    throw std::runtime_error("cannot block signals");
  }
  fd_ = signalfd(-1, &stop, SFD_NONBLOCK | SFD_CLOEXEC);
  if (fd_ < 0) {
    sigprocmask(SIG_SETMASK, &saved_mask_, nullptr);
    throw std::runtime_error("cannot read signals");
  }
}

StopSignals::~StopSignals() {
  // One that arrives as the program ends anyway is taken as read: unblocked, it would
  // kill the program after its work is done, with the wrong status.
  signalfd_siginfo info{};
  while (read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
  }
  close(fd_);
  sigprocmask(SIG_SETMASK, &saved_mask_, nullptr);
}

void StopSignals::Check() {
  signalfd_siginfo info{};
  if (read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    throw ProgramEnd{EndReason::Interrupted};
  }
}

}  // namespace jb::pc

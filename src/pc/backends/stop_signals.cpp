#include "pc/backends/stop_signals.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include <stdexcept>

#include "pc/machine/program_end.h"

namespace jb::pc {

StopSignals::StopSignals() {
  sigemptyset(&taken_);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction now {};
    if (sigaction(s, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) continue;
    sigaddset(&taken_, s);
  }
  if (sigprocmask(SIG_BLOCK, &taken_, &saved_mask_) != 0) {
    throw std::runtime_error("cannot block signals");
  }
  fd_ = signalfd(-1, &taken_, SFD_NONBLOCK | SFD_CLOEXEC);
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
    throw ProgramEnd{EndReason::Interrupted, static_cast<int>(info.ssi_signo)};
  }
}

void StopSignals::TerminalHungUp() {
  Check();  // a signal that came first ends it as that signal
  if (sigismember(&taken_, SIGHUP) == 1) throw ProgramEnd{EndReason::Interrupted, SIGHUP};
  throw ProgramEnd{EndReason::InputEnded};
}

void StopSignals::LendInterrupts(const std::function<void()>& outside) {
  sigset_t interrupts;
  sigemptyset(&interrupts);
  for (int s : {SIGINT, SIGQUIT}) {
    if (sigismember(&taken_, s) == 1) sigaddset(&interrupts, s);
  }
  struct Lent {
    const sigset_t& interrupts;
    struct sigaction saved_interrupt = {};
    struct sigaction saved_quit = {};
    ~Lent() {
      // Blocked again before their actions come back: one that comes now is this
      // program's, and waits to be read.
      sigprocmask(SIG_BLOCK, &interrupts, nullptr);
      sigaction(SIGINT, &saved_interrupt, nullptr);
      sigaction(SIGQUIT, &saved_quit, nullptr);
    }
  };
  {
    Lent lent{interrupts};
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &lent.saved_interrupt);
    sigaction(SIGQUIT, &ignore, &lent.saved_quit);
    sigprocmask(SIG_UNBLOCK, &interrupts, nullptr);
    outside();
  }
  Check();  // TERM or HUP, meant for this program, came meanwhile
}

}  // namespace jb::pc

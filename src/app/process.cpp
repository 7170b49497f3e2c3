#include "app/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

#include "app/exit_status.h"
#include "pc/files/mapped_reads.h"

namespace jb::app {
namespace {

// What SIGBUS did before GuardMappedReads, for the bus errors that are not a mapped
// read's. A signal handler can reach nothing else.
struct sigaction bus_errors_before {};

void OnBusError(int signal_number, siginfo_t* info, void* context) {
  pc::EndGuardedCopy(*info);  // returns only when the fault is none of a copy's
  const struct sigaction& before = bus_errors_before;
  const bool sent = info->si_code <= 0;  // by kill or the like: no fault at all
  if ((before.sa_flags & SA_SIGINFO) != 0) {
    before.sa_sigaction(signal_number, info, context);
  } else if (before.sa_handler == SIG_IGN && sent) {
    // ignored, as it was
  } else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
    before.sa_handler(signal_number);
  } else {
    // The end of the program, as it would have been: a fault comes again on return, and a
    // sent signal is sent again.
    ::signal(signal_number, SIG_DFL);
    if (sent) ::raise(signal_number);
  }
}

}  // namespace

bool GuardMappedReads() {
  static const bool guarded = [] {
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    return sigaction(SIGBUS, &action, &bus_errors_before) == 0;
  }();
  return guarded;
}

bool PrepareProcess() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number: this one, as those below it are open. Output goes to a
    // /dev/null opened only for reading: a write fails as on a closed descriptor (EBADF),
    // so a report that cannot be written is said to be lost, not taken for written.
    const int opened = open("/dev/null", O_RDONLY);
    if (opened < 0) return false;
    if (opened != fd) {
      const bool moved = dup2(opened, fd) == fd;
      close(opened);
      if (!moved) return false;
    }
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  return sigaction(SIGXFSZ, &ignore, nullptr) == 0;
}

int EndProcess(int status) {
  const int signal = status - kExitBySignal;
  if (signal != SIGINT && signal != SIGTERM && signal != SIGHUP && signal != SIGQUIT) {
    return status;
  }
  // The program has ended in order: Ctrl-\ must not leave a core of it (with the
  // companies in its memory) in the user's directory.
  const rlimit no_core{0, 0};
  if (signal == SIGQUIT) setrlimit(RLIMIT_CORE, &no_core);
  struct sigaction by_default {};
  by_default.sa_handler = SIG_DFL;
  sigemptyset(&by_default.sa_mask);
  sigaction(signal, &by_default, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  return status;  // not reached: the signal's default action ends the program
}

}  // namespace jb::app

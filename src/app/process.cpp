#include "app/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

#include "app/exit_status.h"

namespace jb::app {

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

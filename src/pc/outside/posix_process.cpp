#include "pc/outside/posix_process.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "pc/files/descriptor.h"
#include "pc/outside/ready_wait.h"

extern char** environ;

namespace jb::pc {

namespace {

// The program's environment with the entries given in place of those of the same name.
std::vector<char*> EnvironmentWith(const std::vector<std::string>& entries) {
  std::vector<char*> all;
  for (const std::string& entry : entries) all.push_back(const_cast<char*>(entry.c_str()));
  for (char** own = environ; *own != nullptr; ++own) {
    const std::string_view entry(*own);
    const std::string_view name = entry.substr(0, entry.find('=') + 1);
    bool replaced = false;
    for (const std::string& given : entries) replaced = replaced || given.starts_with(name);
    if (!replaced) all.push_back(*own);
  }
  all.push_back(nullptr);
  return all;
}

}  // namespace

int StartProcess(const std::string& file, const std::vector<std::string>& argv,
                 const ChildStreams& streams, pid_t& pid,
                 const std::vector<std::string>& environment) {
  std::vector<char*> words;
  for (const std::string& word : argv) words.push_back(const_cast<char*>(word.c_str()));
  words.push_back(nullptr);
  std::vector<char*> variables = EnvironmentWith(environment);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if (int err = posix_spawn_file_actions_init(&actions); err != 0) return err;
  if (int err = posix_spawnattr_init(&attributes); err != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return err;
  }
  int err = 0;
  const int targets[] = {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO};
  const int sources[] = {streams.input, streams.output, streams.errors};
  for (int i = 0; i < 3 && err == 0; ++i) {
    if (sources[i] >= 0) err = posix_spawn_file_actions_adddup2(&actions, sources[i], targets[i]);
  }
  // The terminal backend blocks the stop signals and a shell may ignore some: a child
  // gets them back as a program started from the shell has them.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int s :
       {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD, SIGXFSZ}) {
    sigaddset(&defaults, s);
  }
  if (err == 0) err = posix_spawnattr_setsigmask(&attributes, &none);
  if (err == 0) err = posix_spawnattr_setsigdefault(&attributes, &defaults);
  if (err == 0) {
    err = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  if (err == 0)
    err = posix_spawnp(&pid, file.c_str(), &actions, &attributes, words.data(), variables.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return err;
}

namespace {

// Until the child behind `child` ends; the first stop request seen meanwhile is passed on
// to it, and left unread.
int PassStopsOn(pid_t pid, int child, int stop_fd) {
  pollfd fds[2] = {{child, POLLIN, 0}, {stop_fd, POLLIN, 0}};
  int watched = stop_fd >= 0 ? 2 : 1;
  for (;;) {
    if (poll(fds, static_cast<nfds_t>(watched), -1) < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (fds[0].revents != 0) return 0;
    if (watched == 2 && fds[1].revents != 0) {
      sigset_t pending;
      sigpending(&pending);
      for (int s : {SIGTERM, SIGHUP}) {
        if (sigismember(&pending, s) == 1) kill(pid, s);
      }
      watched = 1;  // it stays readable until this program reads it
    }
  }
}

}  // namespace

int WaitForProcess(pid_t pid, int& exit_status, StopRequests* stops, OnStop on_stop) {
  if (stops != nullptr) {
    // Where the kernel cannot name the child by a descriptor, the wait below is plain.
    const Descriptor child(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
    if (child.IsOpen()) {
      const int err = on_stop == OnStop::EndNow
                          ? WaitUntilReady(child.Get(), POLLIN, stops)
                          : PassStopsOn(pid, child.Get(), stops->Descriptor());
      if (err != 0) return err;
    }
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return errno;
  }
  exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return 0;
}

}  // namespace jb::pc

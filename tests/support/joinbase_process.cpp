#include "support/joinbase_process.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>

namespace jb::test {

std::vector<std::vector<std::string>> ProcessResult::Screens() const {
  std::vector<std::vector<std::string>> screens;
  std::istringstream lines(output);
  std::string line;
  std::vector<std::string> screen;
  while (std::getline(lines, line)) {
    screen.push_back(line);
    // A screen is complete at 25 lines; fewer lines left at the end are dropped, so 60 lines give
    // two screens. Any extra line in the output shifts the screens after it.
    if (screen.size() == 25) {
      screens.push_back(screen);
      screen.clear();
    }
  }
  return screens;
}

bool ProcessResult::Said(const std::string& text) const {
  return errors.find(text) != std::string::npos;
}

namespace {

constexpr std::chrono::seconds kBound(30);

// The program's two output streams, read at once, so that neither fills while the other
// waits. Past the deadline the child is killed: a hang fails its test.
class Outputs {
 public:
  Outputs(pid_t child, int output, int errors)
      : child_(child),
        deadline_(std::chrono::steady_clock::now() + kBound),
        streams_{{output, POLLIN, 0}, {errors, POLLIN, 0}} {}

  // Reads until both streams end or, when `shown` is not empty, standard output holds it.
  void ReadUntil(ProcessResult& result, const std::string& shown = "") {
    std::string* texts[2] = {&result.output, &result.errors};
    // The search covers all the output so far, so a text split between two reads is still found.
    while (open_ > 0 && (shown.empty() || result.output.find(shown) == std::string::npos)) {
      // After the kill the wait has no limit, because the pipes end with the child; with the
      // deadline past, Left() would be 0 and the loop would spin.
      const int n = poll(streams_, 2, killed_ ? -1 : Left());
      if (n < 0) break;
      if (n == 0) {
        Kill();
        continue;
      }
      for (int i = 0; i < 2; ++i) {
        if (streams_[i].fd < 0 || streams_[i].revents == 0) continue;
        char buffer[65536];
        const ssize_t got = read(streams_[i].fd, buffer, sizeof buffer);
        if (got > 0) {
          texts[i]->append(buffer, static_cast<size_t>(got));
        } else {
          close(streams_[i].fd);
          // poll skips a negative descriptor, so the stream that ended no longer wakes the loop
          // while the other goes on.
          streams_[i].fd = -1;
          --open_;
        }
      }
    }
  }

  // Waits for the child (killed at the deadline) and gives its status as a shell would.
  int Wait() {
    // A program can close its outputs and still run on. waitpid has no time limit, but a pidfd
    // becomes readable when the process ends, so poll can wait on it until the deadline.
    const int ended = static_cast<int>(syscall(SYS_pidfd_open, child_, 0));
    pollfd end{ended, POLLIN, 0};
    if (!killed_ && ended >= 0 && poll(&end, 1, Left()) == 0) Kill();
    if (ended >= 0) close(ended);
    int status = 0;
    waitpid(child_, &status, 0);
    // An exit code is passed on as it is; a death by signal gives 128 plus its number, so the kill
    // at the deadline gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  int Left() const {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline_ - std::chrono::steady_clock::now());
    // Never below 0, since poll takes a negative time as no limit.
    return static_cast<int>(std::max<long long>(ms.count(), 0));
  }
  void Kill() {
    kill(child_, SIGKILL);
    killed_ = true;
  }

  pid_t child_;
  std::chrono::steady_clock::time_point deadline_;
  pollfd streams_[2];
  int open_ = 2;
  bool killed_ = false;
};

bool WriteWhole(const char* path, const std::string& text) {
  const int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return written;
}

// In the child: a mount namespace of its own (in a user namespace of its own where this
// user may not make one), where directory is a read-only bind mount of itself.
bool MountReadOnly(const std::string& directory) {
  const uid_t uid = geteuid();
  const gid_t gid = getegid();
  if (unshare(CLONE_NEWNS) != 0) {
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !WriteWhole("/proc/self/setgroups", "deny") ||
        !WriteWhole("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !WriteWhole("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
      return false;
    }
  }
  // Nothing of it reaches the mounts of the tests.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount(directory.c_str(), directory.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    return false;
  }
  // A namespace of another user must keep the flags the mount has.
  struct statvfs fs {};
  if (statvfs(directory.c_str(), &fs) != 0) return false;
  unsigned long flags = MS_REMOUNT | MS_BIND | MS_RDONLY;
  for (const auto& [has, keeps] : {std::pair{ST_NOSUID, MS_NOSUID},
                                   {ST_NODEV, MS_NODEV},
                                   {ST_NOEXEC, MS_NOEXEC},
                                   {ST_NOATIME, MS_NOATIME},
                                   {ST_NODIRATIME, MS_NODIRATIME},
                                   {ST_RELATIME, MS_RELATIME}}) {
    if ((fs.f_flag & has) != 0) flags |= keeps;
  }
  return mount(nullptr, directory.c_str(), nullptr, flags, nullptr) == 0;
}

// In the child: the powers that let root read and write past the permission bits go,
// for the program it becomes too. Another user has none of them.
bool BoundByPermissions() {
  if (geteuid() != 0) return true;
  prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  for (const int power : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
    if (prctl(PR_CAPBSET_DROP, power, 0, 0, 0) != 0) return false;
    data[power / 32].inheritable &= ~(1u << (power % 32));
  }
  return syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

ProcessResult RunProgram(const std::string& name, const std::string& directory,
                         const std::vector<std::string>& arguments, const std::string& keys,
                         const std::vector<std::string>& environment, const StartedWith& start) {
  return RunProgramWhenShown(name, directory, arguments, "", nullptr, keys, environment, start);
}

ProcessResult RunProgramWhenShown(const std::string& name, const std::string& directory,
                                  const std::vector<std::string>& arguments,
                                  const std::string& shown, const std::function<void()>& meanwhile,
                                  const std::string& keys,
                                  const std::vector<std::string>& environment,
                                  const StartedWith& start) {
  int input[2], output[2], errors[2];
  ProcessResult result;
  if (pipe(input) != 0 || pipe(output) != 0 || pipe(errors) != 0) return result;
  const pid_t child = fork();
  if (child < 0) return result;
  if (child == 0) {
    dup2(input[0], STDIN_FILENO);
    dup2(output[1], STDOUT_FILENO);
    dup2(errors[1], STDERR_FILENO);
    for (int fd : {input[0], input[1], output[0], output[1], errors[0], errors[1]}) close(fd);
    if (start.input_closed) close(STDIN_FILENO);
    if (start.output_closed) close(STDOUT_FILENO);
    if (start.output_full) {
      const int full = open("/dev/full", O_WRONLY);
      if (full < 0 || dup2(full, STDOUT_FILENO) != STDOUT_FILENO) _exit(126);
      close(full);
    }
    if (start.errors_closed) close(STDERR_FILENO);
    // A limit of descriptors counts from the standard three: none of the tests' is left.
    if (start.open_files_limit >= 0) syscall(SYS_close_range, 3u, ~0u, 0u);
    for (const auto& [resource, bound] : {std::pair{RLIMIT_FSIZE, start.file_size_limit},
                                          {RLIMIT_NOFILE, start.open_files_limit}}) {
      if (bound < 0) continue;
      const rlimit limit{static_cast<rlim_t>(bound), static_cast<rlim_t>(bound)};
      if (setrlimit(resource, &limit) != 0) _exit(126);
    }
    if (start.read_only_directory && !MountReadOnly(directory)) _exit(kCannotStartSo);
    if (start.bound_by_permissions && !BoundByPermissions()) _exit(kCannotStartSo);
    if (start.user >= 0 &&
        (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(start.group)) != 0 ||
         setuid(static_cast<uid_t>(start.user)) != 0)) {
      _exit(126);
    }
    if (chdir(directory.c_str()) != 0) _exit(126);
    // The screen is printed in the locale's characters: UTF-8, unless the test says.
    setenv("LC_ALL", "C.UTF-8", 1);
    for (const std::string& e : environment) putenv(const_cast<char*>(e.c_str()));
    const std::string program =
        name.find('/') != std::string::npos ? name : std::string(JB_BINARY_DIR) + "/" + name;
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(input[0]);
  close(output[1]);
  close(errors[1]);
  Outputs outputs(child, output[0], errors[0]);
  if (!shown.empty()) {
    // The plain screen is printed before the program waits for its key.
    outputs.ReadUntil(result, shown);
    if (meanwhile) meanwhile();
  }
  // Keys are few; the pipe takes them all before the program reads any.
  if (!keys.empty() && !start.input_closed && write(input[1], keys.data(), keys.size()) < 0) {
    result.status = -2;
  }
  close(input[1]);
  outputs.ReadUntil(result);
  result.status = outputs.Wait();
  return result;
}

}  // namespace jb::test

/*
 * Runs a program in a child process on a new pseudo-terminal and drives it from the master side.
 * Output is drained into one growing buffer, while a pipe inherited by the child hangs up when the
 * program ends. WaitFor and Finish both advance through ReadSome, and Finish reaps the child and
 * records how it ended.
 */
#include "support/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace jb::test {
namespace {

constexpr int kBoundMilliseconds = 30000;

}  // namespace

TerminalSession::TerminalSession(const std::string& directory,
                                 const std::vector<std::string>& environment, int rows, int columns,
                                 const std::vector<std::string>& command,
                                 const std::string& output_file, const std::string& errors_file) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  int ended[2];
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0 || pipe(ended) != 0) return;
  const std::string program = command.front().starts_with('/')
                                  ? command.front()
                                  : std::string(JB_BINARY_DIR) + "/" + command.front();
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  for (size_t i = 1; i < command.size(); ++i) argv.push_back(const_cast<char*>(command[i].c_str()));
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    close(master_);
    close(ended[0]);
    // ended[1] stays open in the program until it exits.
    if (login_tty(slave_) != 0 || chdir(directory.c_str()) != 0) _exit(126);
    // login_tty has just put the terminal on descriptors 0, 1 and 2, so redirections must come
    // after it. A relative file name is resolved inside directory, because chdir has already run.
    const struct {
      const std::string& file;
      int fd;
    } redirections[] = {{output_file, STDOUT_FILENO}, {errors_file, STDERR_FILENO}};
    for (const auto& [file, fd] : redirections) {
      if (file.empty()) continue;
      const int out = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0 || dup2(out, fd) != fd) _exit(126);
      close(out);
    }
    for (const std::string& e : environment) putenv(const_cast<char*>(e.c_str()));
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // While the parent held a write end, the pipe could not hang up and the program's end would go
  // unnoticed.
  close(ended[1]);
  ended_ = ended[0];
  // ReadSome reads until nothing is left, which would block on a blocking descriptor.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

TerminalSession::~TerminalSession() {
  // A negative status_ means Finish has not reaped the child. After reaping, the pid may belong to
  // another process.
  if (pid_ > 0 && status_ < 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  for (int fd : {master_, slave_, ended_}) {
    if (fd >= 0) close(fd);
  }
}

bool TerminalSession::ReadSome() {
  // poll skips a negative descriptor, so after HangUp only the pipe is watched.
  pollfd fds[2] = {{master_, POLLIN, 0}, {ended_, POLLIN, 0}};
  if (poll(fds, 2, kBoundMilliseconds) <= 0) return false;
  char buffer[4096];
  bool got = false;
  for (;;) {
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    output_.append(buffer, static_cast<size_t>(n));
    got = true;
  }
  // The program's end counts only once all it wrote has been read.
  return got || (fds[1].revents == 0);
}

bool TerminalSession::WaitFor(const std::string& text) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoundMilliseconds);
  for (;;) {
    // The search starts after the last match: with "ab ab", two waits for "ab" leave seen_ at 2
    // and then 5.
    if (const size_t at = output_.find(text, seen_); at != std::string::npos) {
      seen_ = at + text.size();
      return true;
    }
    if (std::chrono::steady_clock::now() > deadline || !ReadSome()) return false;
  }
}

void TerminalSession::Type(const std::string& keys) {
  if (write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) std::abort();
}

void TerminalSession::Resize(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(master_, TIOCSWINSZ, &size);  // the program's process group gets SIGWINCH
}

void TerminalSession::Signal(int signal) {
  kill(pid_, signal);
}

void TerminalSession::HangUp() {
  close(master_);
  master_ = -1;
}

int TerminalSession::Finish() {
  if (status_ >= 0) return status_;
  // Draining first keeps the program from blocking on a full terminal buffer before it can exit.
  while (ReadSome()) {
  }
  pollfd ended = {ended_, POLLIN, 0};
  // A program still running after the bound is killed, so that waitpid returns.
  if (poll(&ended, 1, kBoundMilliseconds) <= 0) kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  end_signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  dumped_core_ = WIFSIGNALED(status) && WCOREDUMP(status);
  // A program ended by SIGTERM (15) gives 143.
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return status_;
}

termios TerminalSession::Settings() const {
  // The slave descriptor is separate from the master, so this also works after HangUp.
  termios settings{};
  tcgetattr(slave_, &settings);
  return settings;
}

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace jb::test

/*
 * Turns a DOS program name into one or two Linux candidates, tries them in order until one starts,
 * and waits for that child. The child's exit status comes back through the reference, apart from
 * the returned errno.
 */
#include "pc/outside/posix_programs.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "pc/outside/posix_process.h"
#include "pc/outside/shell_exit.h"

namespace jb::pc {
namespace {

std::string Setting(const std::string& variable) {
  const char* value = std::getenv(variable.c_str());
  return value != nullptr ? value : "";
}

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

int PosixPrograms::Run(const std::string& name, const std::vector<std::string>& arguments,
                       const ChildStreams& streams, int& exit_status) {
  std::vector<std::string> candidates;
  if (name == "COMMAND") {
    const std::string shell = Setting("SHELL");
    candidates = {shell.empty() ? "/bin/sh" : shell};
  } else if (const std::string chosen = Setting("KVARNIX_" + name); !chosen.empty()) {
    candidates = {chosen};
  } else {
    // For SORT this tries SORT, then sort.
    candidates = {name, Lower(name)};
  }
  int err = ENOENT;
  for (const std::string& program : candidates) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    pid_t pid = 0;
    {
      // The shell's notice says "Type EXIT": make it so, for this shell only. A shell
      // is interactive, and reads $ENV, when its input and error output are a terminal.
      std::optional<ShellExit> exit_command;
      if (name == "COMMAND") {
        // A negative descriptor leaves the child on this program's own stream, so that one is
        // tested instead.
        const auto terminal = [](int given, int own) { return isatty(given >= 0 ? given : own); };
        exit_command.emplace(program, terminal(streams.input, STDIN_FILENO) &&
                                          terminal(streams.errors, STDERR_FILENO));
      }
      // The start-up script's descriptor must be open while the shell starts, so exit_command
      // lives to the end of this block and is gone before the wait.
      err = StartProcess(program, argv, streams, pid,
                         exit_command ? exit_command->Environment() : std::vector<std::string>{});
    }
    if (err == 0) return WaitForProcess(pid, exit_status, stops_, OnStop::PassOn);
    // Only a program that was not found lets the next candidate run; another error, such as
    // EACCES, is returned at once.
    if (err != ENOENT) break;
  }
  return err;
}

}  // namespace jb::pc

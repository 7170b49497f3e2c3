#include "support/joinbase_process.h"

#include <sys/wait.h>
#include <unistd.h>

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
    if (screen.size() == 25) {
      screens.push_back(screen);
      screen.clear();
    }
  }
  return screens;
}

namespace {

std::string ReadAll(int fd) {
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return text;
}

}  // namespace

ProcessResult RunProgram(const std::string& name, const std::string& directory,
                         const std::vector<std::string>& arguments, const std::string& keys,
                         const std::vector<std::string>& environment) {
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
    if (chdir(directory.c_str()) != 0) _exit(126);
    for (const std::string& e : environment) putenv(const_cast<char*>(e.c_str()));
    const std::string program = std::string(JB_BINARY_DIR) + "/" + name;
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(input[0]);
  close(output[1]);
  close(errors[1]);
  // Keys are few; the pipe takes them all before the program reads any.
  if (!keys.empty() && write(input[1], keys.data(), keys.size()) < 0) result.status = -2;
  close(input[1]);
  // Standard error is small (a line or two), so the pipe holds it while output is read.
  result.output = ReadAll(output[0]);
  result.errors = ReadAll(errors[0]);
  int status = 0;
  waitpid(child, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace jb::test

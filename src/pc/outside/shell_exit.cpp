#include "pc/outside/shell_exit.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

namespace jb::pc {
namespace {

// Where the user's own $ENV waits while the script runs (the script names it too).
constexpr char kUsersEnv[] = "KVARNIX_USERS_ENV";

// The script for the descriptor it is read from: it closes that, defines EXIT, puts the
// user's $ENV back (or none) and reads the file it names, as the shell would have.
std::string StartUpScript(int fd) {
  return "exec " + std::to_string(fd) + R"(<&-
EXIT() { exit "$@"; }
if [ -n "${KVARNIX_USERS_ENV+set}" ]; then
  ENV=$KVARNIX_USERS_ENV
  unset KVARNIX_USERS_ENV
  eval "kvarnix_env=\"$ENV\""
  [ -r "$kvarnix_env" ] && . "$kvarnix_env"
  unset kvarnix_env
else
  unset ENV
fi
)";
}

// The shells that read $ENV when interactive, by the name they are started by.
bool ReadsEnv(const std::string& shell) {
  const std::string name = shell.substr(shell.rfind('/') + 1);
  for (const char* reader :
       {"sh", "dash", "ash", "ksh", "ksh93", "mksh", "oksh", "pdksh", "posh", "yash"}) {
    if (name == reader) return true;
  }
  return false;
}

bool WriteAll(int fd, const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

ShellExit::ShellExit(const std::string& shell, bool interactive)
    // Without the close-on-exec flag: the shell inherits it, and its script closes it.
    : script_(interactive && ReadsEnv(shell) ? memfd_create("kvarnix-shell-start-up", 0) : -1) {
  environment_.emplace_back("BASH_FUNC_EXIT%%=() { exit \"$@\"; }");
  if (!script_.IsOpen() || !WriteAll(script_.Get(), StartUpScript(script_.Get()))) return;
  if (const char* users = std::getenv("ENV")) {
    environment_.push_back(std::string(kUsersEnv) + "=" + users);
  }
  environment_.push_back("ENV=/dev/fd/" + std::to_string(script_.Get()));
}

}  // namespace jb::pc

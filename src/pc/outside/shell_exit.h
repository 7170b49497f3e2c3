#pragma once

#include <string>
#include <vector>

#include "pc/api.h"
#include "pc/files/descriptor.h"

namespace jb::pc {

// EXIT, which COMMAND.COM knew, for the shell started as COMMAND, given to that shell
// alone and never written into the user's files: bash gets a function EXIT through the
// environment (BASH_FUNC_EXIT%%, which bash subshells inherit too); the POSIX shells
// that read $ENV when interactive (sh, dash, ksh, mksh ...) get a start-up script in a
// file of memory that defines it, closes itself and then reads the user's own $ENV.
// Other shells (zsh, fish, csh) cannot be told; their users type exit.
class JB_API ShellExit {
 public:
  // `shell`: the program started; `interactive`: whether it will be, and read $ENV.
  ShellExit(const std::string& shell, bool interactive);

  // NAME=value entries the shell's environment gets beside the program's own.
  const std::vector<std::string>& Environment() const { return environment_; }

 private:
  Descriptor script_;  // inherited by the shell; closed here once it has started
  std::vector<std::string> environment_;
};

}  // namespace jb::pc

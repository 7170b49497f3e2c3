#pragma once

#include "pc/dos/programs.h"

namespace jb::pc {

// The programs a DOS program started by name, found on Linux. "COMMAND" is the user's
// shell: $SHELL, else /bin/sh. Any other name is a program of the product: the one that
// the environment variable KVARNIX_<name> names, else the name on PATH, else its
// lower-case form there. Each runs on the program's own standard streams.
class PosixPrograms : public Programs {
 public:
  int Run(const std::string& name, const std::vector<std::string>& arguments,
          int& exit_status) override;
};

}  // namespace jb::pc

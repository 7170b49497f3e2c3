#pragma once

#include <string>
#include <vector>

#include "pc/api.h"
#include "pc/machine/child_streams.h"

namespace jb::pc {

// Other programs, as DOS's EXEC starts them: a program's name, its arguments, and a wait
// until it ends. Whatever runs shares the terminal and the current directory.
class JB_API Programs {
 public:
  virtual ~Programs() = default;
  // Starts the program that a DOS name stands for, with each argument handed over as one
  // word (UTF-8, never seen by a shell), on the streams given (those the backend lends,
  // Backend::RunOutside), and waits for it. exit_status is its exit code, or 128 + the
  // signal that ended it. Returns 0, or the errno that kept it from starting.
  virtual int Run(const std::string& name, const std::vector<std::string>& arguments,
                  const ChildStreams& streams, int& exit_status) = 0;
};

}  // namespace jb::pc

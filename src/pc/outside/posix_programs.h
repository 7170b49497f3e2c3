#pragma once

#include "pc/api.h"
#include "pc/machine/stop_requests.h"
#include "pc/outside/programs.h"

namespace jb::pc {

// The programs a DOS program started by name, found on Linux. "COMMAND" is the user's
// shell: $SHELL, else /bin/sh. Any other name is a program of the product: the one that
// the environment variable KVARNIX_<name> names, else the name on PATH, else its
// lower-case form there. Each runs on the streams it is given. A stop signal
// (TERM, HUP) that comes meanwhile is passed on to it, and ends this program once it is
// done; null stops: none come.
class JB_API PosixPrograms : public Programs {
 public:
  explicit PosixPrograms(StopRequests* stops = nullptr) : stops_(stops) {}
  int Run(const std::string& name, const std::vector<std::string>& arguments,
          const ChildStreams& streams, int& exit_status) override;

 private:
  StopRequests* stops_;
};

}  // namespace jb::pc

#pragma once

#include "pc/api.h"
#include "pc/machine/stop_requests.h"
#include "pc/outside/printer.h"

namespace jb::pc {

// "LPT1:" on Linux. When the environment variable KVARNIX_LPT1 is set (and not empty),
// the file or device it names, appended to and created when missing; otherwise the
// system's print spooler, lp, started by exec and fed through a pipe, one job for each
// time the printer is opened. A spooler that cannot be started fails the open; one that
// was given something and ends in failure fails the write or the close. A device or a
// pipe that has no reader fails the open at once (ENXIO); one that takes no more, or a
// spooler that does not end, is waited for beside the stop requests (null: none come).
class JB_API PosixPrinter : public Printer {
 public:
  explicit PosixPrinter(StopRequests* stops = nullptr) : stops_(stops) {}
  int Open(std::unique_ptr<DeviceStream>& stream) override;

 private:
  StopRequests* stops_;
};

}  // namespace jb::pc

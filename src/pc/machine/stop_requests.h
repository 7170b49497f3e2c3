#pragma once

#include "pc/api.h"

namespace jb::pc {

// How a call that may wait for long (a device that takes no more, a spooler that does
// not end, a line that does not end) learns that the program is asked to stop: it waits
// beside the descriptor too, and checks. This one is never asked; a backend that hears
// the stop signals gives its own.
class JB_API StopRequests {
 public:
  virtual ~StopRequests() = default;
  // Readable (for poll) once a request waits; -1 when none can come.
  virtual int Descriptor() const { return -1; }
  // Ends the program (throws ProgramEnd, Interrupted) when a request has come.
  virtual void Check() {}
};

}  // namespace jb::pc

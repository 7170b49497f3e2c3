#pragma once

#include <memory>
#include <string_view>

#include "pc/api.h"

namespace jb::pc {

// Bytes on their way to a device, as DOS writes to a device it opened by name. Results
// are 0 or an errno value.
class JB_API DeviceStream {
 public:
  virtual ~DeviceStream() = default;
  virtual int Write(std::string_view bytes) = 0;
  // Ends the output; a spooler is waited for until it has taken the whole job.
  virtual int Close() = 0;
};

// The first parallel printer, "LPT1:".
class JB_API Printer {
 public:
  virtual ~Printer() = default;
  virtual int Open(std::unique_ptr<DeviceStream>& stream) = 0;
};

}  // namespace jb::pc

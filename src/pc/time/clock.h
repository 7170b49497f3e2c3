#pragma once

#include <cstdint>

#include "pc/api.h"

namespace jb::pc {

// Timer ticks of 65536 / 1193182 s; the BIOS count restarts at midnight.
inline constexpr uint32_t kTicksPerDay = 1573040;
inline constexpr double kTicksPerSecond = 1193182.0 / 65536.0;

struct LocalDateTime {
  int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// The date and time of day, as DOS reports them to a program (functions 2Ah and 2Ch).
class JB_API Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalDateTime Now() = 0;
};

}  // namespace jb::pc

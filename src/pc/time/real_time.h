#pragma once

#include <cstdint>

#include "pc/api.h"
#include "pc/time/clock.h"

namespace jb::pc {

// The wall clock as the PC's timer sees it: ticks since local midnight.
JB_API uint32_t RealTicksSinceMidnight();
// Milliseconds until the next tick is due, at least 1.
JB_API int MillisecondsToNextTick();
JB_API LocalDateTime RealNow();
// The local date and time of a moment in seconds since the epoch (a file's time).
JB_API LocalDateTime LocalTimeOf(int64_t seconds);

// The system's local date and time.
class JB_API SystemClock : public Clock {
 public:
  LocalDateTime Now() override { return RealNow(); }
};

}  // namespace jb::pc

#pragma once

#include <cstdint>

#include "pc/backend.h"

namespace jb::pc {

// The wall clock as the PC's timer sees it: ticks since local midnight.
uint32_t RealTicksSinceMidnight();
// Milliseconds until the next tick is due, at least 1.
int MillisecondsToNextTick();
LocalDateTime RealNow();

}  // namespace jb::pc

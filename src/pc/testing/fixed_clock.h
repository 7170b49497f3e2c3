#pragma once

#include "pc/time/clock.h"

namespace jb::pc {

// A clock that says what it is told: a day of the test's choosing.
class FixedClock : public Clock {
 public:
  LocalDateTime Now() override { return now; }
  LocalDateTime now{2024, 5, 17, 9, 30, 0};
};

}  // namespace jb::pc

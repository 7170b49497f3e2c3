/*
 * Reads the system's real-time clock and gives it as timer ticks since local midnight or as
 * calendar fields.
 */
#include "pc/time/real_time.h"

#include <cmath>
#include <ctime>

namespace jb::pc {
namespace {

double SecondsSinceLocalMidnight() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  const time_t now = ts.tv_sec;
  localtime_r(&now, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + ts.tv_nsec / 1e9;
}

}  // namespace

uint32_t RealTicksSinceMidnight() {
  const auto ticks = static_cast<uint32_t>(SecondsSinceLocalMidnight() * kTicksPerSecond);
  // A full day is about 1573042.7 ticks, so the count wraps to 0 some 0.15 s before midnight.
  return ticks % kTicksPerDay;
}

int MillisecondsToNextTick() {
  const double ticks = SecondsSinceLocalMidnight() * kTicksPerSecond;
  const double rest = (std::floor(ticks) + 1.0 - ticks) / kTicksPerSecond;
  // Rounded up so a wait this long does not end before the tick: at 100.25 ticks, 41.19 ms become
  // 42.
  const int ms = static_cast<int>(std::ceil(rest * 1000.0));
  return ms < 1 ? 1 : ms;
}

LocalDateTime RealNow() {
  return LocalTimeOf(time(nullptr));
}

LocalDateTime LocalTimeOf(int64_t seconds) {
  const auto moment = static_cast<time_t>(seconds);
  tm local{};
  localtime_r(&moment, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec};
}

}  // namespace jb::pc

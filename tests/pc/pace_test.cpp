#include "pc/backends/pace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace jb::pc {
namespace {

using std::chrono::milliseconds;

// Whether the flag comes up within a bound far beyond the interval; the bound only turns
// a pace that never raises it into a failure.
bool ComesUp(const std::atomic<bool>& flag) {
  const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!flag.load() && std::chrono::steady_clock::now() < bound) std::this_thread::yield();
  return flag.load();
}

TEST(Pace, RaisesTheFlagAnIntervalAfterItWasLoweredAndSleepsWhileItStaysUp) {
  std::atomic<bool> flag{false};
  Pace pace(milliseconds(1), flag);
  EXPECT_TRUE(ComesUp(flag)) << "an interval after it started";
  pace.Restart();
  EXPECT_TRUE(ComesUp(flag)) << "and after each restart";
  for (int i = 0; i < 3; ++i) {
    pace.Restart();
    EXPECT_TRUE(ComesUp(flag));
  }
}

TEST(Pace, ARestartLowersTheFlagForAWholeInterval) {
  std::atomic<bool> flag{true};
  Pace pace(std::chrono::hours(1), flag);
  pace.Restart();
  EXPECT_FALSE(flag.load());
  pace.Restart();
  EXPECT_FALSE(flag.load()) << "nothing raises it an hour early";
}

}  // namespace
}  // namespace jb::pc

/*
 * Checks waits and tones by the ticks that pass on the test backend's clock, about 18.2 to the
 * second. Keys are scheduled at a given tick, so a test can tell a wait that a key ends from one
 * that runs its full time.
 */
#include <gtest/gtest.h>

#include "screen/key_waits.h"
#include "support/test_pc.h"

namespace jb {
namespace {

TEST(WaitTicks, CountsTickBoundaries) {
  const struct {
    int16_t count;
    uint64_t ticks;
  } cases[] = {{-1, 0}, {0, 0}, {1, 1}, {18, 18}};
  for (const auto& c : cases) {
    test::TestPc pc;
    pc.con.WaitTicks(c.count);
    EXPECT_EQ(pc.backend.ElapsedTicks(), c.ticks) << c.count;
  }
}

TEST(Tone, SoundsThroughTimerChannelTwo) {
  test::TestPc pc;
  // 37 is the lowest frequency that sounds; 36 leaves neither a tone nor a pause.
  pc.con.Tone(36, 100);
  EXPECT_TRUE(pc.backend.Tones().empty());
  EXPECT_EQ(pc.backend.ElapsedTicks(), 0u) << "no wait either";
  pc.con.Tone(37, 2);
  ASSERT_EQ(pc.backend.Tones().size(), 1u);
  // The divisor is 1190000 / frequency with the fraction dropped: 1190000 / 37 = 32162.
  EXPECT_EQ(pc.backend.Tones()[0].divisor, 32162u);
  EXPECT_EQ(pc.backend.Tones()[0].end_tick - pc.backend.Tones()[0].start_tick, 2u);
  pc.con.Tone(-1, 1);  // 65535 Hz as unsigned
  ASSERT_EQ(pc.backend.Tones().size(), 2u);
  EXPECT_EQ(pc.backend.Tones()[1].divisor, 1190000u / 65535u);
  // The low two bits of port 0x61 gate timer channel 2 and connect it to the speaker.
  EXPECT_EQ(pc.machine.InPort(0x61) & 3, 0) << "speaker off afterwards";
}

TEST(WaitSeconds, TimedWaitsAndKeys) {
  {
    test::TestPc pc;
    screen::WaitSeconds(pc.con, -2.0f);
    EXPECT_EQ(pc.backend.ElapsedTicks(), 37u);  // 2 s of 18.2 ticks, to the next tick
  }
  {
    test::TestPc pc;
    pc.backend.ScheduleAfter(10, pc::Key{'k', 0});
    screen::WaitSeconds(pc.con, -2.0f);
    EXPECT_EQ(pc.backend.ElapsedTicks(), 10u) << "a key ends the wait at once";
    EXPECT_EQ(pc.con.PollKey(), "") << "and is consumed";
  }
  {
    test::TestPc pc;
    pc.backend.ScheduleAfter(10, pc::Key{'k', 0});
    screen::WaitSeconds(pc.con, 2.0f);
    EXPECT_EQ(pc.backend.ElapsedTicks(), 37u) << "a positive wait ignores keys";
    EXPECT_EQ(pc.con.PollKey(), "k") << "which stay waiting";
  }
}

TEST(WaitSeconds, AWaitAcrossMidnightEndsOnTime) {
  // The clock starts five ticks before the day's count begins again, so the wait of about 37 ticks
  // spans the change.
  test::TestPc pc(pc::kTicksPerDay - 5);
  screen::WaitSeconds(pc.con, -2.0f);
  EXPECT_GE(pc.backend.ElapsedTicks(), 36u);
  EXPECT_LE(pc.backend.ElapsedTicks(), 38u);
}

}  // namespace
}  // namespace jb

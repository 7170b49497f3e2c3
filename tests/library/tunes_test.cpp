/*
 * Plays the ten tunes on the simulated speaker and compares the recorded notes, as timer divisors
 * and lengths in ticks, with a table of frequencies. Each run has a machine of its own, so notes
 * and elapsed ticks do not carry over.
 */
#include "screen/library/tunes.h"

#include <gtest/gtest.h>

#include "library/library_pc.h"

namespace jb::test {
namespace {

using library::PlayTune;

TEST(PlayTune, EachTunesNotesWithoutGaps) {
  const std::vector<std::vector<std::pair<unsigned, uint64_t>>> tunes = {
      {{100, 5}},
      {{200, 5}},
      {{400, 5}},
      {{800, 5}},
      {{1600, 5}},
      {{659, 1}, {523, 1}, {659, 1}, {523, 1}},
      {{300, 1},
       {350, 1},
       {400, 1},
       {450, 1},
       {500, 1},
       {550, 1},
       {600, 1},
       {650, 1},
       {700, 1},
       {750, 1}},
      {{1000, 1}, {1100, 1}, {1200, 1}, {1300, 1}, {1400, 1}, {1500, 1}, {1600, 1}, {1700, 1}},
      {{200, 1}, {400, 1}, {800, 1}, {1600, 1}, {3200, 1}, {6400, 1}},
      {{220, 1}, {330, 1}, {440, 1}, {660, 1}, {880, 1}, {1319, 1}, {1760, 1}},
  };
  for (int16_t n = 1; n <= 10; ++n) {
    LibraryPc pc;
    PlayTune(pc.lib, n);
    const auto& expected = tunes[static_cast<size_t>(n - 1)];
    EXPECT_EQ(pc.Notes(), LibraryPc::Expected(expected)) << "tune " << n;
    // Tune 6 has four notes of one tick, so it takes 1 + 4 = 5 ticks.
    uint64_t length = 1;  // the wait for a tick boundary
    for (const auto& note : expected) length += note.second;
    EXPECT_EQ(pc.backend.ElapsedTicks(), length) << "tune " << n;
    const auto& tones = pc.backend.Tones();
    EXPECT_EQ(tones.front().start_tick, 1u) << "it starts on a tick boundary";
    for (size_t i = 1; i < tones.size(); ++i) {
      EXPECT_EQ(tones[i].start_tick, tones[i - 1].end_tick) << "no gap, tune " << n;
    }
    // Bits 0 and 1 of port 0x61 gate the timer and the speaker; left set, the last note would
    // sound on.
    EXPECT_EQ(pc.machine.InPort(0x61) & 3, 0) << "the speaker is off afterwards";
  }
}

TEST(PlayTune, NumbersOutsideOneToTenOnlyWaitOneTick) {
  // 0 and 11 are the nearest numbers without a tune; negative ones must not select one either.
  for (int16_t n : {0, 11, -1, -10, 32767}) {
    LibraryPc pc;
    PlayTune(pc.lib, n);
    EXPECT_TRUE(pc.backend.Tones().empty()) << n;
    EXPECT_EQ(pc.backend.ElapsedTicks(), 1u) << n;
  }
}

}  // namespace
}  // namespace jb::test

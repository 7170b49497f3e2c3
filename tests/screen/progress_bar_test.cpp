#include "screen/progress_bar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "support/test_pc.h"

namespace jb {
namespace {

int FullBlocks(const test::TestPc& pc) {
  const std::string row = pc.RawRow(25);
  return static_cast<int>(std::count(row.begin(), row.end(), '\xDB'));
}

TEST(ShowProgress, Examples) {
  // The cell count is 80 times the fraction, rounded: 0.99 gives 79.2 and so 79 blocks, 0.004
  // gives 0.32 and so none. 0.9 followed by -0.5 would make 1.4 and is held at 1.
  const struct {
    std::vector<float> calls;
    int blocks;
    float done;
  } cases[] = {
      {{0.0f, 0.5f}, 40, 0.5f},          {{0.0f, 0.004f}, 0, 0.004f},
      {{0.0f, 0.99f}, 79, 0.99f},        {{0.0f, 1.2f}, 80, 1.0f},
      {{0.0f, 0.25f}, 20, 0.25f},        {{0.0f, 0.5f, -0.25f}, 60, 0.75f},
      {{0.0f, 0.9f, -0.5f}, 80, 1.0f},   {{0.0f, 0.75f, 0.5f}, 60, 0.5f},
      {{0.0f, 1.0f / 32}, 2, 1.0f / 32},  // 2.5 cells round to the even 2
      {{0.0f, 3.0f / 32}, 8, 3.0f / 32},  // 7.5 cells round to the even 8
  };
  for (const auto& c : cases) {
    test::TestPc pc;
    screen::ProgressBar bar(pc.con);
    for (float f : c.calls) bar.ShowProgress(f);
    EXPECT_EQ(FullBlocks(pc), c.blocks) << c.calls.back();
    EXPECT_FLOAT_EQ(bar.ProgressDone, c.done) << c.calls.back();
  }
}

TEST(ShowProgress, ResetEraseAndNoScroll) {
  test::TestPc pc;
  pc.con.MoveCursor(1, 1);
  pc.con.WriteText("top");
  screen::ProgressBar bar(pc.con);
  bar.ShowProgress(0.0f);
  bar.ShowProgress(0.25f);
  EXPECT_EQ(pc.RawRow(25), std::string(20, '\xDB') + std::string(60, '\xB0'));
  bar.ShowProgress(1.0f);
  EXPECT_EQ(pc.RawRow(25), std::string(80, '\xDB'));
  EXPECT_EQ(pc.Row(1), "top") << "the 80th cell scrolls nothing";
  // -1 does not add: it blanks the row and sets the fraction back to 0.
  bar.ShowProgress(-1.0f);
  EXPECT_EQ(pc.RawRow(25), std::string(80, ' '));
  EXPECT_EQ(bar.ProgressDone, 0.0f);
}

// The bar writes only the blocks it has not written yet, and leaves the row, the cursor
// and what comes after as a write of every block would: also when something else wrote
// over the bar meanwhile, or in another colour.
TEST(ShowProgress, WritesOnlyWhatChangedAndLeavesWhatAWholeWriteWould) {
  const std::function<void(test::TestPc&)> meanwhile[] = {
      [](test::TestPc&) {},
      [](test::TestPc& pc) {
        pc.con.MoveCursor(25, 10);
        pc.con.WriteText("X");
      },
      [](test::TestPc& pc) { pc.con.SetColors(14, 1); },
  };
  for (size_t m = 0; m < std::size(meanwhile); ++m) {
    for (const float second : {0.3f, 0.5f, 0.5001f, 1.0f, -0.25f}) {
      test::TestPc pc, whole;
      screen::ProgressBar bar(pc.con);
      bar.ShowProgress(0.0f);
      bar.ShowProgress(0.5f);
      meanwhile[m](pc);
      meanwhile[m](whole);
      const uint64_t before = pc.machine.Screen().Version();
      bar.ShowProgress(second);
      const uint64_t changes = pc.machine.Screen().Version() - before;
      // The same, every block written: the row as it stood, then all of them.
      for (int column = 1; column <= 80; ++column) {
        const pc::Cell cell = pc.machine.Screen().At(25, column);
        whole.machine.Screen().Set(25, column, cell);
      }
      const float shown = second < 0 ? 0.75f : std::min(second, 1.0f);
      whole.con.MoveCursor(25, 1);
      whole.con.WriteText(std::string(static_cast<size_t>(std::nearbyint(shown * 80)), '\xDB'));
      const auto what = ::testing::Message() << "meanwhile " << m << ", then " << second;
      EXPECT_EQ(pc.machine.Screen().Cells(), whole.machine.Screen().Cells()) << what;
      EXPECT_EQ(pc.con.Row(), whole.con.Row()) << what;
      EXPECT_EQ(pc.con.Column(), whole.con.Column()) << what;
      pc.con.WriteText("*");
      whole.con.WriteText("*");
      EXPECT_EQ(pc.machine.Screen().Cells(), whole.machine.Screen().Cells())
          << what << ": what is written next goes where it would";
      if (m == 0 && (second == 0.5f || second == 0.3f)) {
        EXPECT_EQ(changes, 2u) << what << ": the cursor only";
      }
    }
  }
}

}  // namespace
}  // namespace jb

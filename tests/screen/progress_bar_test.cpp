/*
 * Checks the bar ShowProgress draws on row 25 together with the fraction it keeps in ProgressDone.
 * A positive argument sets the fraction, a negative one adds its size to it, and the result stops
 * at 1. The cases replay a series of calls on a fresh screen and look at what the last one left.
 */
#include "screen/progress_bar.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace jb

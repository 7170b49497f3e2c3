#pragma once

#include "pc/api.h"
#include "screen/console/console.h"

namespace jb::screen {

// The 80-cell bar on the status row. 0 resets it to the empty track, -1 erases it,
// another negative value advances it by that much, 0 to 1 shows that fraction.
class JB_API ProgressBar {
 public:
  explicit ProgressBar(console::Console& con) : con_(con) {}

  void ShowProgress(float fraction);

  float ProgressDone = 0.0f;

 private:
  console::Console& con_;
};

}  // namespace jb::screen

#pragma once

#include <cstddef>
#include <cstdint>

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
  // Writes the blocks of cells 1 to cells, as a write of all of them would leave the row
  // and the cursor: only those the bar has not written already, while the row stands as
  // it left it.
  void WriteBlocks(size_t cells);

  console::Console& con_;
  // The blocks the bar wrote, from cell 1 on, as long as the row's version is this.
  size_t blocks_ = 0;
  uint64_t row_version_ = UINT64_MAX;
  uint8_t blocks_attribute_ = 0;
};

}  // namespace jb::screen

#include "screen/progress_bar.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace jb::screen {
namespace {

// Rows of one character, written in part or whole without building strings.
constexpr std::array<char, 80> RowOf(char c) {
  std::array<char, 80> row{};
  row.fill(c);
  return row;
}
constexpr std::array<char, 80> kLightShade = RowOf('\xB0');
constexpr std::array<char, 80> kFullBlocks = RowOf('\xDB');
constexpr std::array<char, 80> kBlanks = RowOf(' ');

std::string_view Part(const std::array<char, 80>& row, size_t cells) {
  return {row.data(), cells};
}

size_t Cells(float fraction) {
  // nearbyint rounds a value exactly halfway to the even neighbour. A ProgressDone set
  // from outside to below 0, or to no number, shows no block rather than a bar past 80.
  const float cells = std::nearbyint(fraction * 80.0f);
  return cells > 0.0f ? static_cast<size_t>(std::min(cells, 80.0f)) : 0;
}

}  // namespace

void ProgressBar::WriteBlocks(size_t cells) {
  const pc::TextBuffer& screen = con_.Machine().Screen();
  size_t from = 0;  // the cells before it stand as they are to be
  if (screen.RowVersion(console::kStatusRow) == row_version_ &&
      con_.Attribute() == blocks_attribute_) {
    // The last of them written again (it stands as it is) leaves the cursor as a write of
    // all would.
    from = std::min(blocks_, cells > 0 ? cells - 1 : 0);
  } else {
    blocks_ = 0;
  }
  con_.MoveCursor(console::kStatusRow, static_cast<int16_t>(from + 1));
  con_.WriteText(Part(kFullBlocks, cells - from));
  blocks_ = std::max(blocks_, cells);
  blocks_attribute_ = con_.Attribute();
  row_version_ = screen.RowVersion(console::kStatusRow);
}

void ProgressBar::ShowProgress(float fraction) {
  float shown = 0.0f;
  if (fraction == 0.0f || fraction == -1.0f) {
    con_.MoveCursor(console::kStatusRow, 1);
    con_.WriteText(Part(fraction == 0.0f ? kLightShade : kBlanks, 80));
    row_version_ = UINT64_MAX;
  } else if (fraction < 0.0f) {
    shown = ProgressDone - fraction;
    if (shown >= 1.0f) shown = 1.0f;
    WriteBlocks(Cells(shown));
  } else if (fraction < 1.0f) {
    shown = fraction;
    WriteBlocks(Cells(shown));
  } else {
    shown = 1.0f;
    WriteBlocks(80);
  }
  ProgressDone = shown;
}

}  // namespace jb::screen

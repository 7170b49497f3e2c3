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

void ProgressBar::ShowProgress(float fraction) {
  con_.MoveCursor(console::kStatusRow, 1);
  float shown = 0.0f;
  if (fraction == 0.0f) {
    con_.WriteText(Part(kLightShade, 80));
  } else if (fraction == -1.0f) {
    con_.WriteText(Part(kBlanks, 80));
  } else if (fraction < 0.0f) {
    shown = ProgressDone - fraction;
    if (shown >= 1.0f) shown = 1.0f;
    con_.WriteText(Part(kFullBlocks, Cells(shown)));
  } else if (fraction < 1.0f) {
    shown = fraction;
    con_.WriteText(Part(kFullBlocks, Cells(shown)));
  } else {
    shown = 1.0f;
    con_.WriteText(Part(kFullBlocks, 80));
  }
  ProgressDone = shown;
}

}  // namespace jb::screen

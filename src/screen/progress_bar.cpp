#include "screen/progress_bar.h"

#include <cmath>
#include <string>

namespace jb::screen {
namespace {

constexpr char kLightShade = '\xB0';
constexpr char kFullBlock = '\xDB';

size_t Cells(float fraction) {
  // nearbyint rounds a value exactly halfway to the even neighbour.
  return static_cast<size_t>(std::nearbyint(fraction * 80.0f));
}

}  // namespace

void ProgressBar::ShowProgress(float fraction) {
  con_.MoveCursor(console::kStatusRow, 1);
  float shown = 0.0f;
  if (fraction == 0.0f) {
    con_.WriteText(std::string(80, kLightShade));
  } else if (fraction == -1.0f) {
    con_.WriteText(std::string(80, ' '));
  } else if (fraction < 0.0f) {
    shown = ProgressDone - fraction;
    if (shown >= 1.0f) shown = 1.0f;
    con_.WriteText(std::string(Cells(shown), kFullBlock));
  } else if (fraction < 1.0f) {
    shown = fraction;
    con_.WriteText(std::string(Cells(shown), kFullBlock));
  } else {
    shown = 1.0f;
    con_.WriteText(std::string(80, kFullBlock));
  }
  ProgressDone = shown;
}

}  // namespace jb::screen

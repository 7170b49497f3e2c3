#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "screen/console/display.h"
#include "screen/library/screen_library.h"
#include "support/test_pc.h"

namespace jb::test {

// A test machine with the library on it, its clock at the given date and time.
struct LibraryPc : TestPc {
  explicit LibraryPc(pc::LocalDateTime now = {1990, 1, 5, 9, 5, 30}) { backend.SetNow(now); }

  console::Display display{machine};
  library::ScreenLibrary lib{con, display};

  // What the speaker played: each note's timer divisor and its length in ticks.
  std::vector<std::pair<unsigned, uint64_t>> Notes() const {
    std::vector<std::pair<unsigned, uint64_t>> notes;
    for (const auto& tone : backend.Tones()) {
      notes.emplace_back(tone.divisor, tone.end_tick - tone.start_tick);
    }
    return notes;
  }
  // The notes that (frequency, ticks) pairs give.
  static std::vector<std::pair<unsigned, uint64_t>> Expected(
      const std::vector<std::pair<unsigned, uint64_t>>& frequencies) {
    std::vector<std::pair<unsigned, uint64_t>> notes;
    for (const auto& [hertz, ticks] : frequencies) notes.emplace_back(1190000u / hertz, ticks);
    return notes;
  }
};

}  // namespace jb::test

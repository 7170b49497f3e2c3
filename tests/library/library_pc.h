#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dosfile/file_routines.h"
#include "pc/basic/file_channels.h"
#include "pc/dos/dos.h"
#include "pc/outside/posix_printer.h"
#include "pc/outside/posix_programs.h"
#include "pc/testing/memory_file_system.h"
#include "screen/console/display.h"
#include "screen/library/screen_library.h"
#include "support/test_pc.h"

namespace jb::test {

// Keys as a test types them: characters, and lists of keys one after another.
inline std::vector<pc::Key> Typed(const std::string& characters) {
  std::vector<pc::Key> keys;
  for (char c : characters) keys.push_back({static_cast<uint8_t>(c), 0});
  return keys;
}
inline std::vector<pc::Key> operator+(std::vector<pc::Key> a, const std::vector<pc::Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The items of a menu or list under test: "Item 1" to "Item count".
inline std::vector<std::string> Items(int count) {
  std::vector<std::string> items;
  for (int i = 1; i <= count; ++i) items.push_back("Item " + std::to_string(i));
  return items;
}

// DOS for a library under test: files in memory; the printer and other programs are
// Linux's, found as the environment says.
struct LibraryDos {
  pc::MemoryFileSystem files;
  pc::Dos dos{files};
  dosfile::FileRoutines routines{dos};
  pc::PosixPrinter printer;
  pc::PosixPrograms programs;
  pc::FileChannels channels{files, printer};
  library::DosServices services{routines, channels, programs};
};

// A test machine with the library on it, its clock at the given date and time.
struct LibraryPc : TestPc {
  explicit LibraryPc(pc::LocalDateTime now = {1990, 1, 5, 9, 5, 30}) { backend.SetNow(now); }

  console::Display display{machine};
  LibraryDos dos;
  library::ScreenLibrary lib{con, display, dos.services};

  // Keys pressed one after another, each there as soon as a wait looks for it.
  void Press(const std::vector<pc::Key>& keys) {
    for (const pc::Key& key : keys) backend.ScheduleAfter(0, key);
  }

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

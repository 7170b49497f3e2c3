#include "screen/library/tunes.h"

#include <iterator>

namespace jb::library {
namespace {

// The ten tunes one after another: each its marker (minus its number), its note count,
// and a frequency in hertz and a duration in ticks for every note.
// clang-format off
constexpr int16_t kTunes[] = {
    -1, 1, 100, 5,
    -2, 1, 200, 5,
    -3, 1, 400, 5,
    -4, 1, 800, 5,
    -5, 1, 1600, 5,
    -6, 4, 659, 1, 523, 1, 659, 1, 523, 1,
    -7, 10, 300, 1, 350, 1, 400, 1, 450, 1, 500, 1, 550, 1, 600, 1, 650, 1, 700, 1, 750, 1,
    -8, 8, 1000, 1, 1100, 1, 1200, 1, 1300, 1, 1400, 1, 1500, 1, 1600, 1, 1700, 1,
    -9, 6, 200, 1, 400, 1, 800, 1, 1600, 1, 3200, 1, 6400, 1,
    -10, 7, 220, 1, 330, 1, 440, 1, 660, 1, 880, 1, 1319, 1, 1760, 1,
};
// clang-format on
static_assert(std::size(kTunes) == 100);

}  // namespace

void PlayTune(ScreenLibrary& lib, int16_t n) {
  Console& con = lib.con;
  pc::Machine& machine = con.Machine();
  con.WaitTicks(1);  // the tune starts on a tick boundary
  const auto number = static_cast<uint16_t>(n);
  if (number == 0 || number > 10) return;
  size_t at = 0;
  while (kTunes[at] != -n) ++at;
  const int16_t notes = kTunes[at + 1];
  size_t note = at + 2;
  for (int16_t i = 0; i < notes; ++i, note += 2) {
    // Timer channel 2 as Tone programs it; the speaker stays on from note to note.
    const auto divisor = static_cast<uint16_t>(1190000u / static_cast<uint16_t>(kTunes[note]));
    machine.OutPort(0x43, 0xB6);
    machine.OutPort(0x42, static_cast<uint8_t>(divisor & 0xFF));
    machine.OutPort(0x42, static_cast<uint8_t>(divisor >> 8));
    machine.OutPort(0x61, static_cast<uint8_t>(machine.InPort(0x61) | 0x03));
    con.WaitTicks(kTunes[note + 1]);
  }
  machine.OutPort(0x61, static_cast<uint8_t>(machine.InPort(0x61) & ~0x03));
}

}  // namespace jb::library

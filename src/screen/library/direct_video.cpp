#include "screen/library/direct_video.h"

namespace jb::library {
namespace {

// A status port that never changes would hold a wait for retrace forever; real ones
// toggle within microseconds.
constexpr int kRetraceReads = 65536;

// Reads the port until its bit 0 is as asked, or it has had long enough.
void AwaitRetraceBit(pc::Machine& machine, uint16_t port, bool set) {
  for (int i = 0; i < kRetraceReads; ++i) {
    if (((machine.InPort(port) & 1) != 0) == set) return;
  }
}

}  // namespace

void ReadCursor(ScreenLibrary& lib, int& row, int& column) {
  pc::VideoRegisters r;
  r.ah = 0x03;
  r.bh = 0;
  lib.con.Machine().VideoBios(r);
  row = r.dh;
  column = r.dl;
}

void ShowCursor(ScreenLibrary& lib, bool shown) {
  pc::Machine& machine = lib.con.Machine();
  pc::VideoRegisters r;
  r.ah = 0x03;
  machine.VideoBios(r);
  r.ah = 0x01;
  r.ch = static_cast<uint8_t>(shown ? r.ch & 0x1F : r.ch | 0x20);
  machine.VideoBios(r);
}

void StoreCell(ScreenLibrary& lib, int offset, uint8_t character, uint8_t attribute) {
  pc::Machine& machine = lib.con.Machine();
  const uint16_t port = lib.display.RetracePort;
  if (port != 0) {
    // Outside retrace first, then its start: the store lands in the blank interval.
    // Interrupts would be off for that instant; nothing else runs on this PC.
    AwaitRetraceBit(machine, port, false);
    AwaitRetraceBit(machine, port, true);
  }
  if (offset < 0 || offset > 0xFFFF) return;
  machine.StoreWord(lib.display.VideoSeg, static_cast<uint16_t>(offset),
                    static_cast<uint16_t>(attribute << 8 | character));
}

}  // namespace jb::library

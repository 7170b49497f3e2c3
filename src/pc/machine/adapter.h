#pragma once

#include <cstdint>

#include "pc/api.h"

namespace jb::pc {

// What a program can learn about the display adapter: the BIOS video port byte, the
// status port behaviour and the two video BIOS functions it may answer.
struct AdapterIdentity {
  uint8_t video_port_byte = 0xD4;        // 40h:63h, B4h for the monochrome port
  bool vertical_sync_toggles = false;    // bit 7 of 3BAh changes (Hercules)
  bool has_display_combination = false;  // int 10h, AX=1A00h
  uint8_t active_display_code = 0;
  bool has_ega_information = false;  // int 10h, AH=12h BL=10h
  uint8_t ega_mode = 0;              // BH: 0 colour, else monochrome
  uint8_t ega_switches = 0;          // CL
};

// The adapter of each monitor type code 1 to 11, as a real one of that kind answers.
JB_API AdapterIdentity AdapterForMonitorType(int code);

// The adapters the terminal stands for.
inline AdapterIdentity ColourTerminalAdapter() {
  return AdapterForMonitorType(7);
}
inline AdapterIdentity MonochromeTerminalAdapter() {
  return AdapterForMonitorType(6);
}

struct VideoRegisters {
  uint8_t al = 0, ah = 0, bl = 0, bh = 0, cl = 0, ch = 0, dl = 0, dh = 0;
};

}  // namespace jb::pc

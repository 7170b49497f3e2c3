/*
 * Turns a monitor type code into the answers a probing program gets; each case starts from the
 * defaults (port byte D4h, neither BIOS function answered) and sets only what differs.
 */
#include "pc/machine/adapter.h"

namespace jb::pc {

AdapterIdentity AdapterForMonitorType(int code) {
  AdapterIdentity a;
  auto dcc = [&a](uint8_t display) {
    a.has_display_combination = true;
    a.active_display_code = display;
  };
  auto ega = [&a](uint8_t mode, uint8_t switches) {
    a.has_ega_information = true;
    a.ega_mode = mode;
    a.ega_switches = switches;
  };
  switch (code) {
    case 1:
      a.video_port_byte = 0xB4;
      break;
    case 2:
      a.video_port_byte = 0xB4;
      a.vertical_sync_toggles = true;
      break;
    case 3:
      break;
    case 4:
      a.video_port_byte = 0xB4;
      ega(1, 0x09);
      break;
    case 5:
      ega(0, 0x09);
      break;
    case 6:
      a.video_port_byte = 0xB4;
      dcc(0x07);
      break;
    case 7:
      dcc(0x08);
      break;
    case 8:
      dcc(0x0B);
      break;
    case 9:
      dcc(0x0C);
      break;
    case 10:
      ega(0, 0x07);
      break;
    case 11:
      dcc(0x07);
      break;
    default:
      // A code outside 1 to 11 gets the identity of 7, so no value fails.
      dcc(0x08);
      break;
  }
  return a;
}

}  // namespace jb::pc

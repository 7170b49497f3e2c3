/*
 * Settles the monitor type, either from the option text or by probing the BIOS and the ports, and
 * derives from it whether colours are used. OptionText has to be filled before InitDisplay runs.
 */
#include "screen/console/display.h"

#include <cmath>

#include "screen/console/number_text.h"

namespace jb::console {

void Display::InitDisplay() {
  const size_t at = OptionText.find("/MONTYPE=");
  if (at != std::string::npos) {
    const std::string value = OptionText.substr(at + 9, 2);
    // "/MONTYPE=10" gives 10. A type given this way skips the probing, so VideoSeg stays as it was
    // until DetectMonitor is called.
    MonType = static_cast<int16_t>(std::nearbyint(LeadingNumber(value)));
  } else {
    MonType = DetectMonitor();
  }
  const bool monochrome_active = machine_.BiosDataByte(0x63) == 0xB4;
  if (OptionText.find("/B") != std::string::npos || monochrome_active) {
    ColorOK = 0;
  } else {
    const bool colour_type =
        MonType == 3 || MonType == 5 || MonType == 7 || MonType == 9 || MonType == 10;
    ColorOK = colour_type ? -1 : 0;
  }
}

int16_t Display::DetectMonitor() {
  // A type found once is returned without probing again; 0 stands for not yet detected.
  if (DetectedType != 0) return DetectedType;
  VideoSeg = 0xB800;
  const uint8_t port_byte = machine_.BiosDataByte(0x63);
  if (port_byte == 0xB4) {
    VideoSeg = 0xB000;
    const uint8_t first = machine_.InPort(0x3BA) & 0x80;
    for (int i = 0; i < 32768; ++i) {
      // On the monochrome port, a change of the status bit within 32768 reads decides for type 2.
      if ((machine_.InPort(0x3BA) & 0x80) != first) return Detected(2);
    }
  }
  pc::VideoRegisters r;
  r.ah = 0x1A;
  r.al = 0x00;
  machine_.VideoBios(r);
  if (r.al == 0x1A) {
    if (r.bl == 7) return Detected(port_byte == 0xB4 ? 6 : 11);
    if (r.bl == 8) return Detected(port_byte != 0xB4 ? 7 : 6);
  }
  r = {};
  r.ah = 0x12;
  r.bl = 0x10;
  machine_.VideoBios(r);
  // BL still 0x10 means the BIOS did not answer this call, and the older adapters remain to be
  // told apart.
  if (r.bl != 0x10) {
    if ((r.cl & 6) != 6) return Detected(r.bh == 0 ? 5 : 4);
    if (r.bh == 0) return Detected(10);
  }
  if (port_byte == 0xB4) return Detected(1);
  r = {};
  r.ah = 0x1A;
  r.al = 0x00;
  machine_.VideoBios(r);
  if (r.al == 0) {
    RetracePort = 0x3DA;
    return Detected(3);
  }
  RetracePort = 0;
  return Detected(r.bl == 0x0B ? 8 : 9);
}

}  // namespace jb::console

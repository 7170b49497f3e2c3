#pragma once

#include <cstdint>
#include <string>

#include "pc/api.h"
#include "pc/machine/machine.h"

namespace jb::console {

// The display start-up: which adapter this is and whether colours may be used.
class JB_API Display {
 public:
  explicit Display(pc::Machine& machine) : machine_(machine) {}

  void InitDisplay();
  int16_t DetectMonitor();

  int16_t MonType = 0;
  int16_t ColorOK = 0;  // -1 true, 0 false
  std::string OptionText;
  int16_t DetectedType = 0;
  uint16_t VideoSeg = 0;
  uint16_t RetracePort = 0;

 private:
  int16_t Detected(int16_t code) { return DetectedType = code; }
  pc::Machine& machine_;
};

}  // namespace jb::console

#pragma once

#include "pc/machine/adapter.h"
#include "pc/machine/backend.h"
#include "pc/machine/machine.h"
#include "screen/console/console.h"
#include "screen/console/display.h"

namespace jb::console {

// A program's PC on a backend, with the console and the display over it: a colour VGA
// where the backend shows colours, a monochrome one where it does not. One per program;
// it is not copied or moved.
struct ProgramScreen {
  explicit ProgramScreen(pc::Backend& backend)
      : machine(backend, backend.HasColours() ? pc::ColourTerminalAdapter()
                                              : pc::MonochromeTerminalAdapter()) {}
  ProgramScreen(const ProgramScreen&) = delete;
  ProgramScreen& operator=(const ProgramScreen&) = delete;

  pc::Machine machine;
  Console con{machine};
  Display display{machine};
};

}  // namespace jb::console

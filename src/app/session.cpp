#include "app/session.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <stdexcept>

#include "app/exit_status.h"
#include "pc/backends/plain_backend.h"
#include "pc/backends/terminal_backend.h"

namespace jb::app {
namespace {

bool NoColour() {
  const char* value = std::getenv("NO_COLOR");
  return value != nullptr && value[0] != '\0';
}

}  // namespace

int RunOnScreen(const char* program, const std::function<int(pc::Backend&)>& run) {
  try {
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
      std::unique_ptr<pc::TerminalBackend> terminal;
      try {
        terminal = std::make_unique<pc::TerminalBackend>(!NoColour());
      } catch (const std::runtime_error& e) {
        // A terminal curses cannot drive (TERM unset or unknown): run plain instead.
        std::fprintf(stderr, "%s: %s; showing the screen as text\n", program, e.what());
      }
      if (terminal) return run(*terminal);
    }
    pc::PlainBackend plain(STDIN_FILENO, stdout, !NoColour());
    return run(plain);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", program, e.what());
    return kExitInternalError;
  }
}

}  // namespace jb::app

#include "app/session.h"

#include <fcntl.h>
#include <sys/stat.h>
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

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using OwnedFile = std::unique_ptr<std::FILE, FileCloser>;

// The terminal that `fd` reads, opened for drawing on (and for reading and writing, as
// the programs the library starts get it): by its name, else the controlling terminal.
// Empty when neither can be opened.
OwnedFile OpenTerminalOf(int fd) {
  for (const char* path : {static_cast<const char*>(ttyname(fd)), "/dev/tty"}) {
    if (path == nullptr) continue;
    const int out = open(path, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (out < 0) continue;
    if (std::FILE* file = isatty(out) ? fdopen(out, "w") : nullptr) return OwnedFile(file);
    close(out);
  }
  return nullptr;
}

}  // namespace

bool OutputIsInputsTerminal() {
  struct stat in = {};
  struct stat out = {};
  return isatty(STDOUT_FILENO) && fstat(STDIN_FILENO, &in) == 0 &&
         fstat(STDOUT_FILENO, &out) == 0 && in.st_rdev == out.st_rdev;
}

int RunOnScreen(const char* program, const std::function<int(pc::Backend&)>& run,
                bool output_taken) {
  try {
    // Keys typed on a terminal answer questions: the person typing must see them, on that
    // terminal, wherever standard output goes (`joinbase > log`).
    const bool keys_typed = isatty(STDIN_FILENO);
    OwnedFile own_terminal;
    std::FILE* screen = stdout;
    if (keys_typed && (output_taken || !OutputIsInputsTerminal())) {
      own_terminal = OpenTerminalOf(STDIN_FILENO);
      if (own_terminal) screen = own_terminal.get();
    }
    if (output_taken && !own_terminal) {
      own_terminal.reset(std::fopen("/dev/null", "we"));
      if (!own_terminal) throw std::runtime_error("cannot open /dev/null for the screen");
      screen = own_terminal.get();
    }
    if (keys_typed && isatty(fileno(screen))) {
      std::unique_ptr<pc::TerminalBackend> terminal;
      try {
        terminal = std::make_unique<pc::TerminalBackend>(!NoColour(), screen);
      } catch (const std::runtime_error& e) {
        // A terminal curses cannot drive (TERM unset or unknown): run plain instead.
        std::fprintf(stderr, "%s: %s; showing the screen as text\n", program, e.what());
      }
      if (terminal) return run(*terminal);
    }
    pc::PlainBackend plain(STDIN_FILENO, screen, !NoColour());
    return run(plain);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", program, e.what());
    return kExitInternalError;
  }
}

}  // namespace jb::app

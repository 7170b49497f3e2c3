// The terminal lent to another program and taken back.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

#include "pc/backends/terminal_backend.h"
#include "pc/machine/cp437.h"

namespace jb::pc {
namespace {

// A capability without its padding (`$<5>`), which only terminals at a slow line need.
std::string WithoutPadding(std::string_view capability) {
  std::string out;
  for (size_t at = 0; at < capability.size(); ++at) {
    const size_t end = capability.find('>', at);
    if (capability.compare(at, 2, "$<") == 0 && end != std::string_view::npos) {
      at = end;
    } else {
      out += capability[at];
    }
  }
  return out;
}

// The screen as the other program starts on it: cleared, the rows above the cursor, and
// the cursor's row up to the cursor, each cut to the window's width. Plain text, in the
// terminal's own colours, on the terminal itself (curses' own output may be buffered,
// or go to standard output).
void ShowUpToCursor(const TextBuffer& screen, int width, std::FILE* terminal) {
  std::string out;
  if (const char* clear = tigetstr(const_cast<char*>("clear"));
      clear != nullptr && clear != reinterpret_cast<char*>(-1)) {
    out = WithoutPadding(clear);
  }
  const auto shown = static_cast<size_t>(std::clamp(width, 1, kColumns));
  const int cursor_row = std::clamp(screen.CursorRow(), 1, kRows);
  for (int row = 1; row <= cursor_row; ++row) {
    std::string text = screen.RowText(row).substr(0, shown);
    if (row == cursor_row) {
      text.resize(
          std::min(text.size(), static_cast<size_t>(std::max(screen.CursorColumn() - 1, 0))));
    } else {
      text.erase(text.find_last_not_of(' ') + 1);
    }
    out += Cp437ToUtf8(text) + (row < cursor_row ? "\n" : "");
  }
  std::fwrite(out.data(), 1, out.size(), terminal);
  std::fflush(terminal);
}

}  // namespace

void TerminalBackend::RunOutside(const TextBuffer& screen, const Outside& outside) {
  Draw(screen);
  endwin();
  ShowUpToCursor(screen, COLS, out_);
  // However `outside` ends, the terminal is this program's again.
  struct Return {
    TerminalBackend& backend;
    ~Return() { backend.TakeBack(); }
  } take_back{*this};
  // The other program shares the process group: Ctrl-C and Ctrl-\ are meant for it. It
  // runs on the terminal the screen is on, whatever this program's output and error
  // output were sent to (`kvarscreen shell > out`); the keys come from it already.
  const int terminal = fileno(out_);
  signals_.LendInterrupts([&] { outside({.output = terminal, .errors = terminal}); });
}

void TerminalBackend::TakeBack() {
  // A shell with job control gives the terminal back to this process group when it
  // ends; one that was killed may not have.
  if (tcgetpgrp(STDIN_FILENO) != getpgrp()) {
    sigset_t stop_output, saved;
    sigemptyset(&stop_output);
    sigaddset(&stop_output, SIGTTOU);
    sigprocmask(SIG_BLOCK, &stop_output, &saved);
    tcsetpgrp(STDIN_FILENO, getpgrp());
    sigprocmask(SIG_SETMASK, &saved, nullptr);
  }
  reset_prog_mode();
  clearok(curscr, TRUE);
  drawn_version_ = UINT64_MAX;  // the next draw is of everything
  refresh();
}

}  // namespace jb::pc

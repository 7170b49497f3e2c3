#include "pc/backends/terminal_backend.h"

#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <stdexcept>
#include <string>

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

#include "pc/machine/cp437.h"
#include "pc/machine/program_end.h"
#include "pc/time/real_time.h"

namespace jb::pc {
namespace {

constexpr auto kRefreshInterval = std::chrono::milliseconds(33);

// PC colour numbers in curses order (PC blue is 1, curses blue is 4).
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Extended keys: curses key code to PC scan code.
int ScanCodeFor(wint_t key) {
  switch (key) {
    case KEY_HOME:
      return 71;
    case KEY_UP:
      return 72;
    case KEY_PPAGE:
      return 73;
    case KEY_LEFT:
      return 75;
    case KEY_RIGHT:
      return 77;
    case KEY_END:
      return 79;
    case KEY_DOWN:
      return 80;
    case KEY_NPAGE:
      return 81;
    case KEY_IC:
      return 82;
    case KEY_DC:
      return 83;
    default:
      break;
  }
  if (key >= static_cast<wint_t>(KEY_F(1)) && key <= static_cast<wint_t>(KEY_F(10))) {
    return 59 + static_cast<int>(key - KEY_F(1));
  }
  if (key == static_cast<wint_t>(KEY_F(11))) return 133;
  if (key == static_cast<wint_t>(KEY_F(12))) return 134;
  return -1;
}

bool Usable(const char* cap) {
  return cap != nullptr && cap != reinterpret_cast<char*>(-1);
}

}  // namespace

TerminalBackend::TerminalBackend(bool allow_colours) {
  std::setlocale(LC_ALL, "");
  // Signals that end the program are read as data, so the program can unwind normally.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&stop_signals, s);
  if (sigprocmask(SIG_BLOCK, &stop_signals, &saved_mask_) != 0) {
    throw std::runtime_error("cannot block signals");
  }
  signal_fd_ = signalfd(-1, &stop_signals, SFD_NONBLOCK | SFD_CLOEXEC);
  if (signal_fd_ < 0) {
    sigprocmask(SIG_SETMASK, &saved_mask_, nullptr);
    throw std::runtime_error("cannot read signals");
  }
  if (newterm(nullptr, stdout, stdin) == nullptr) {
    close(signal_fd_);
    sigprocmask(SIG_SETMASK, &saved_mask_, nullptr);
    throw std::runtime_error("cannot set up the terminal");
  }
  cbreak();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  set_escdelay(25);
  // A terminal that cannot blink underlines what blinks, so the picker's highlight shows.
  blink_ = (termattrs() & A_BLINK) != 0 ? A_BLINK : A_UNDERLINE;
  if (allow_colours && has_colors() && start_color() == OK) {
    colours_ = true;
    sixteen_colours_ = COLORS >= 16 && COLOR_PAIRS >= 128;
    const int foregrounds = sixteen_colours_ ? 16 : 8;
    for (int fg = 0; fg < foregrounds; ++fg) {
      for (int bg = 0; bg < 8; ++bg) {
        const int pair = fg * 8 + bg;
        if (pair == 0) continue;  // pair 0 is fixed; black on black is drawn invisible
        init_pair(static_cast<short>(pair),
                  static_cast<short>(kCursesColour[fg & 7] + (fg >= 8 ? 8 : 0)), kCursesColour[bg]);
      }
    }
  }
  last_draw_ = std::chrono::steady_clock::now();
}

TerminalBackend::~TerminalBackend() {
  Restore();
}

void TerminalBackend::Restore() {
  if (restored_) return;
  restored_ = true;
  curs_set(1);
  endwin();
  ReprintLastScreen();
  close(signal_fd_);
  sigprocmask(SIG_SETMASK, &saved_mask_, nullptr);
}

// endwin leaves the alternate screen, which takes the last picture with it: print it
// again on the normal screen, so the final message stays readable.
void TerminalBackend::ReprintLastScreen() {
  const char* enter_alternate = tigetstr(const_cast<char*>("smcup"));
  if (!Usable(enter_alternate) || drawn_version_ == UINT64_MAX) {
    std::fputs("\n", stdout);
    std::fflush(stdout);
    return;
  }
  const char* set_fg = tigetstr(const_cast<char*>("setaf"));
  const char* set_bg = tigetstr(const_cast<char*>("setab"));
  const char* reset = tigetstr(const_cast<char*>("sgr0"));
  const bool paint = colours_ && Usable(set_fg) && Usable(set_bg) && Usable(reset);
  std::string out;
  for (int row = 1; row <= kRows; ++row) {
    int current = -1;
    for (int col = 1; col <= kColumns; ++col) {
      const Cell& cell = last_screen_.At(row, col);
      if (paint && cell.attribute != current) {
        current = cell.attribute;
        const int fg = current & 15, bg = (current >> 4) & 7;
        const int fg_colour = kCursesColour[fg & 7] + (fg >= 8 && sixteen_colours_ ? 8 : 0);
        out += tiparm(set_fg, fg_colour);
        out += tiparm(set_bg, kCursesColour[bg]);
      }
      AppendUtf8(out, Cp437ToUnicode(cell.character));
    }
    if (paint) out += reset;
    out += '\n';
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}

uint32_t TerminalBackend::TicksSinceMidnight() {
  return RealTicksSinceMidnight();
}
LocalDateTime TerminalBackend::Now() {
  return RealNow();
}

void TerminalBackend::Pump(Keyboard& keyboard) {
  wint_t key = 0;
  for (;;) {
    const int kind = wget_wch(stdscr, &key);
    if (kind == ERR) break;
    if (kind == KEY_CODE_YES) {
      if (key == KEY_RESIZE) {
        drawn_version_ = UINT64_MAX;  // redraw, or show the notice
        continue;
      }
      if (key == KEY_BACKSPACE) {
        keyboard.Push(Key{8, 0});
      } else if (key == KEY_ENTER) {
        keyboard.Push(Key{13, 0});
      } else if (const int scan = ScanCodeFor(key); scan >= 0) {
        keyboard.Push(Key{0, static_cast<uint8_t>(scan)});
      }
      continue;
    }
    if (key == '\n' || key == '\r') {
      keyboard.Push(Key{13, 0});
    } else if (key == 127) {
      keyboard.Push(Key{8, 0});
    } else if (const int code = UnicodeToCp437(static_cast<char32_t>(key)); code >= 0) {
      keyboard.Push(Key{static_cast<uint8_t>(code), 0});
    }
  }
}

void TerminalBackend::CheckSignals() {
  signalfd_siginfo info{};
  if (read(signal_fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    throw ProgramEnd{EndReason::Interrupted};
  }
}

void TerminalBackend::Idle(WaitKind, const TextBuffer& screen, Keyboard& keyboard) {
  CheckSignals();
  if (screen.version != drawn_version_) Draw(screen);
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signal_fd_, POLLIN, 0}};
  if (poll(fds, 2, MillisecondsToNextTick()) < 0 && errno != EINTR) {
    throw std::runtime_error("cannot wait for input");
  }
  CheckSignals();
  Pump(keyboard);
  if (screen.version != drawn_version_) Draw(screen);  // a resize asks for it
}

void TerminalBackend::ScreenChanged(const TextBuffer& screen) {
  if (++writes_since_check_ < 64) return;
  writes_since_check_ = 0;
  const auto now = std::chrono::steady_clock::now();
  if (now - last_draw_ < kRefreshInterval) return;
  CheckSignals();
  Draw(screen);
}

void TerminalBackend::Speaker(bool on, unsigned) {
  if (on) beep();
}

void TerminalBackend::Finish(const TextBuffer& screen) {
  Draw(screen);
}

void TerminalBackend::DrawNotice() {
  erase();
  attrset(A_NORMAL);
  mvaddstr(0, 0, "Please make the window at least 80 columns by 25 rows.");
  refresh();
}

void TerminalBackend::Draw(const TextBuffer& screen) {
  // After a resize or the notice everything is drawn; otherwise only the rows that
  // changed, which during a merge are the record display and the bar.
  const bool everything = drawn_version_ == UINT64_MAX || showing_notice_;
  drawn_version_ = screen.version;
  last_draw_ = std::chrono::steady_clock::now();
  if (LINES < kRows || COLS < kColumns) {
    last_screen_ = screen;
    showing_notice_ = true;
    DrawNotice();
    return;
  }
  showing_notice_ = false;
  for (int row = 1; row <= kRows; ++row) {
    bool same = !everything;
    for (int col = 1; same && col <= kColumns; ++col)
      same = screen.At(row, col) == last_screen_.At(row, col);
    if (same) continue;
    for (int col = 1; col <= kColumns; ++col) {
      const Cell& cell = screen.At(row, col);
      const int fg = cell.attribute & 15, bg = (cell.attribute >> 4) & 7;
      attr_t attrs = (cell.attribute & 0x80) ? blink_ : A_NORMAL;
      short pair = 0;
      if (colours_) {
        const int index = (sixteen_colours_ ? fg : (fg & 7)) * 8 + bg;
        if (index == 0) attrs |= A_INVIS;
        pair = static_cast<short>(index);
        if (fg >= 8 && !sixteen_colours_) attrs |= A_BOLD;
      } else {
        // The monochrome adapter's attributes: reverse, underline, intensity, nothing.
        if (bg != 0) attrs |= A_REVERSE;
        if (bg == 0 && (fg & 7) == 1) attrs |= A_UNDERLINE;
        if (fg >= 8) attrs |= A_BOLD;
        if ((cell.attribute & 0x77) == 0) attrs |= A_INVIS;
      }
      wchar_t text[2] = {static_cast<wchar_t>(Cp437ToUnicode(cell.character)), 0};
      cchar_t shown;
      setcchar(&shown, text, attrs, pair, nullptr);
      mvadd_wch(row - 1, col - 1, &shown);
    }
  }
  const int crow =
      screen.cursor_row < 1 ? 1 : (screen.cursor_row > kRows ? kRows : screen.cursor_row);
  const int ccol = screen.cursor_column < 1
                       ? 1
                       : (screen.cursor_column > kColumns ? kColumns : screen.cursor_column);
  move(crow - 1, ccol - 1);
  if (screen.cursor_shown != cursor_shown_) {
    cursor_shown_ = screen.cursor_shown;
    curs_set(cursor_shown_ ? 1 : 0);
  }
  refresh();
  last_screen_ = screen;
}

}  // namespace jb::pc

#include "pc/backends/terminal_backend.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cwchar>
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

// A character in the locale's encoding.
void AppendInLocale(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
    return;
  }
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  const size_t n = std::wcrtomb(bytes, static_cast<wchar_t>(c), &state);
  out.append(bytes, n == static_cast<size_t>(-1) ? 0 : n);
}

// Whether curses can place the cursor on the terminal TERM names: not on a dumb, generic
// or hardcopy one, where the plain screen serves better than a blank one.
void RequireAddressableTerminal(int screen_fd) {
  int error = 0;
  if (setupterm(nullptr, screen_fd, &error) != OK) {
    throw std::runtime_error("the terminal is not known (TERM)");
  }
  const bool addressable = Usable(tigetstr(const_cast<char*>("cup"))) &&
                           tigetflag(const_cast<char*>("hc")) <= 0 &&
                           tigetflag(const_cast<char*>("gn")) <= 0;
  del_curterm(cur_term);
  if (!addressable) throw std::runtime_error("the terminal cannot place the cursor");
}

}  // namespace

TerminalBackend::TerminalBackend(bool allow_colours, std::FILE* screen) : out_(screen) {
  std::setlocale(LC_ALL, "");
  glyphs_ = GlyphsForLocale();
  RequireAddressableTerminal(fileno(out_));
  curses_ = newterm(nullptr, out_, stdin);
  if (curses_ == nullptr) throw std::runtime_error("cannot set up the terminal");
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
  draw_pace_.Restart();
}

TerminalBackend::~TerminalBackend() {
  Restore();
}

void TerminalBackend::Restore() {
  if (restored_) return;
  restored_ = true;
  ShowCursor(true);
  endwin();
  ReprintLastScreen();
}

// endwin leaves the alternate screen, which takes the last picture with it: print it
// again on the normal screen, so the final message stays readable, in the same glyphs.
void TerminalBackend::ReprintLastScreen() {
  const char* enter_alternate = tigetstr(const_cast<char*>("smcup"));
  if (!Usable(enter_alternate) || drawn_version_ == UINT64_MAX) {
    std::fputs("\n", out_);
    std::fflush(out_);
    return;
  }
  const char* set_fg = tigetstr(const_cast<char*>("setaf"));
  const char* set_bg = tigetstr(const_cast<char*>("setab"));
  const char* reset = tigetstr(const_cast<char*>("sgr0"));
  const char* reverse = tigetstr(const_cast<char*>("rev"));
  const char* lines_on = tigetstr(const_cast<char*>("smacs"));
  const char* lines_off = tigetstr(const_cast<char*>("rmacs"));
  const bool paint = colours_ && Usable(set_fg) && Usable(set_bg) && Usable(reset);
  const bool reversible = Usable(reverse) && Usable(reset);
  const bool line_set = Usable(lines_on) && Usable(lines_off);
  // Each row cut to the window's width: a narrower window would wrap it onto two lines.
  const int width = std::clamp(COLS, 1, kColumns);
  std::string out;
  for (int row = 1; row <= kRows; ++row) {
    int painted = -1;  // the colours last set, as 16 * foreground + background
    bool in_lines = false;
    for (int col = 1; col <= width; ++col) {
      const Cell& cell = shown_.At(row, col);
      const Glyph& glyph = glyphs_[cell.character];
      const bool block = glyph.kind == Glyph::Kind::FullBlock;
      const bool alternate = glyph.kind == Glyph::Kind::LineDrawing;
      const chtype line = alternate ? NCURSES_ACS(glyph.character) : 0;
      const bool use_line_set = alternate && line_set && (line & A_ALTCHARSET) != 0;
      if (in_lines != use_line_set) {
        out += use_line_set ? lines_on : lines_off;
        in_lines = use_line_set;
      }
      if (paint) {
        const int fg = cell.attribute & 15, bg = (cell.attribute >> 4) & 7;
        const int fg_colour = kCursesColour[fg & 7] + (fg >= 8 && sixteen_colours_ ? 8 : 0);
        const int bg_colour = kCursesColour[bg];
        // A full block is a blank in the foreground's colour.
        const int wanted = block ? 16 * bg_colour + fg_colour : 16 * fg_colour + bg_colour;
        if (wanted != painted) {
          painted = wanted;
          out += tiparm(set_fg, wanted / 16);
          out += tiparm(set_bg, wanted % 16);
        }
      }
      if (alternate) {
        out += static_cast<char>(line & A_CHARTEXT);
      } else if (block && !paint) {
        if (reversible) {
          out += reverse;
          out += ' ';
          out += reset;
        } else {
          out += '#';
        }
      } else {
        AppendInLocale(out, glyph.character);
      }
    }
    if (in_lines) out += lines_off;
    if (paint) out += reset;
    out += '\n';
  }
  std::fwrite(out.data(), 1, out.size(), out_);
  std::fflush(out_);
}

uint32_t TerminalBackend::TicksSinceMidnight() {
  return RealTicksSinceMidnight();
}
LocalDateTime TerminalBackend::Now() {
  return RealNow();
}

bool TerminalBackend::ScreenInView() const {
  return !notice_up_ && LINES >= kRows && COLS >= kColumns;
}

void TerminalBackend::Pump(Keyboard& keyboard) {
  wint_t key = 0;
  bool dropped = false;
  for (;;) {
    const int kind = wget_wch(stdscr, &key);
    if (kind == ERR) break;
    if (kind == KEY_CODE_YES && key == KEY_RESIZE) {
      drawn_version_ = UINT64_MAX;  // redraw, or show the notice
      continue;
    }
    // A key typed while the notice stands (or before the screen is back after it) would
    // answer a question nobody could see.
    if (!ScreenInView()) {
      dropped = true;
      continue;
    }
    if (kind == KEY_CODE_YES) {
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
  if (dropped) beep();
}

void TerminalBackend::Idle(WaitKind, const TextBuffer& screen, Keyboard& keyboard) {
  signals_.Check();
  if (screen.Version() != drawn_version_) Draw(screen);
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signals_.Descriptor(), POLLIN, 0}};
  if (poll(fds, 2, MillisecondsToNextTick()) < 0 && errno != EINTR) {
    throw std::runtime_error("cannot wait for input");
  }
  signals_.Check();
  Pump(keyboard);
  // A terminal that has gone (its window closed, with SIGHUP ignored) types no more keys.
  if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 && keyboard.Empty()) {
    throw ProgramEnd{EndReason::InputEnded};
  }
  if (screen.Version() != drawn_version_) Draw(screen);  // a resize asks for it
}

void TerminalBackend::ScreenChanged(const TextBuffer& screen) {
  if (!draw_pace_.Due()) return;
  signals_.Check();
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

void TerminalBackend::ShowCursor(bool shown) {
  if (shown == cursor_shown_) return;
  cursor_shown_ = shown;
  curs_set(shown ? 1 : 0);
}

void TerminalBackend::DrawCell(int row, int column, const Cell& cell) {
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
  const Glyph& glyph = glyphs_[cell.character];
  if (glyph.kind == Glyph::Kind::LineDrawing) {
    mvaddch(row - 1, column - 1, NCURSES_ACS(glyph.character) | attrs | COLOR_PAIR(pair));
    return;
  }
  if (glyph.kind == Glyph::Kind::FullBlock) attrs ^= A_REVERSE;
  wchar_t text[2] = {static_cast<wchar_t>(glyph.character), 0};
  cchar_t shown;
  setcchar(&shown, text, attrs, pair, nullptr);
  mvadd_wch(row - 1, column - 1, &shown);
}

void TerminalBackend::Draw(const TextBuffer& screen) {
  // After a resize or the notice everything is drawn; otherwise only the rows that
  // changed, which during a merge are the record display and the bar.
  const bool everything = drawn_version_ == UINT64_MAX || notice_up_;
  drawn_version_ = screen.Version();
  draw_pace_.Restart();
  if (LINES < kRows || COLS < kColumns) {
    shown_ = screen.Cells();
    notice_up_ = true;
    DrawNotice();
    return;
  }
  notice_up_ = false;
  for (int row = 1; row <= kRows; ++row) {
    bool same = !everything;
    for (int col = 1; same && col <= kColumns; ++col)
      same = screen.At(row, col) == shown_.At(row, col);
    if (same) continue;
    for (int col = 1; col <= kColumns; ++col) DrawCell(row, col, screen.At(row, col));
  }
  shown_ = screen.Cells();
  // A cursor the program placed off the screen shows nowhere.
  const bool on_screen = CellGrid::OnScreen(screen.CursorRow(), screen.CursorColumn());
  if (on_screen) move(screen.CursorRow() - 1, screen.CursorColumn() - 1);
  ShowCursor(on_screen && screen.CursorShown());
  refresh();
}

}  // namespace jb::pc

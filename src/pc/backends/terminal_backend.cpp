#include "pc/backends/terminal_backend.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cwchar>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// The curses colours of a colour pair, numbered 8 * PC foreground + PC background: the
// foreground (a bright one from 8 on) and the background.
std::pair<short, short> PairColours(int pair) {
  const int fg = pair / 8, bg = pair % 8;
  return {static_cast<short>(kCursesColour[fg & 7] + (fg >= 8 ? 8 : 0)), kCursesColour[bg]};
}

// The key a curses key code stands for, as the PC delivered it. The F keys beyond 12 are
// the modified ones in xterm's order (F13 Shift-F1, F25 Ctrl-F1, F37 Ctrl-Shift-F1, F49
// Alt-F1); the extended names of modified keys (kLFT5 Ctrl-Left ...) carry xterm's
// modifier number.
std::optional<Key> CursesKey(wint_t code) {
  const auto key = static_cast<int>(code);
  switch (key) {
    case KEY_BACKSPACE:
      return Key{8, 0};
    case KEY_ENTER:
      return Key{13, 0};
    case KEY_BTAB:
      return PcKeyFor(NamedKey::BackTab, 0);
    default:
      break;
  }
  const struct {
    int code;
    NamedKey key;
    int modifiers;
  } kKeys[] = {
      {KEY_UP, NamedKey::Up, 0},
      {KEY_DOWN, NamedKey::Down, 0},
      {KEY_LEFT, NamedKey::Left, 0},
      {KEY_RIGHT, NamedKey::Right, 0},
      {KEY_HOME, NamedKey::Home, 0},
      {KEY_END, NamedKey::End, 0},
      {KEY_PPAGE, NamedKey::PageUp, 0},
      {KEY_NPAGE, NamedKey::PageDown, 0},
      {KEY_IC, NamedKey::Insert, 0},
      {KEY_DC, NamedKey::Delete, 0},
      {KEY_A1, NamedKey::Home, 0},
      {KEY_A3, NamedKey::PageUp, 0},
      {KEY_C1, NamedKey::End, 0},
      {KEY_C3, NamedKey::PageDown, 0},
      {KEY_FIND, NamedKey::Home, 0},  // a VT220's Find and Select keys
      {KEY_SELECT, NamedKey::End, 0},
      {KEY_SR, NamedKey::Up, kShift},
      {KEY_SF, NamedKey::Down, kShift},
      {KEY_SLEFT, NamedKey::Left, kShift},
      {KEY_SRIGHT, NamedKey::Right, kShift},
      {KEY_SHOME, NamedKey::Home, kShift},
      {KEY_SEND, NamedKey::End, kShift},
      {KEY_SPREVIOUS, NamedKey::PageUp, kShift},
      {KEY_SNEXT, NamedKey::PageDown, kShift},
      {KEY_SIC, NamedKey::Insert, kShift},
      {KEY_SDC, NamedKey::Delete, kShift},
  };
  for (const auto& k : kKeys) {
    if (k.code == key) return PcKeyFor(k.key, k.modifiers);
  }
  if (key >= KEY_F(1) && key <= KEY_F(63)) {
    constexpr int kModifiers[] = {0, kShift, kCtrl, kCtrl | kShift, kAlt, kAlt | kShift};
    const int n = key - KEY_F(1);
    const auto f = static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + n % 12);
    return PcKeyFor(f, kModifiers[n / 12]);
  }
  // kUP5, kLFT3 ...: a key's terminfo name and a modifier number from 2 to 8.
  const char* name = keyname(key);
  const std::string_view text = name != nullptr ? name : "";
  if (text.size() < 3 || text[0] != 'k' || text.back() < '2' || text.back() > '8') {
    return std::nullopt;
  }
  const std::string_view base = text.substr(1, text.size() - 2);
  const struct {
    std::string_view name;
    NamedKey key;
  } kNamed[] = {{"UP", NamedKey::Up},      {"DN", NamedKey::Down},      {"LFT", NamedKey::Left},
                {"RIT", NamedKey::Right},  {"HOM", NamedKey::Home},     {"END", NamedKey::End},
                {"PRV", NamedKey::PageUp}, {"NXT", NamedKey::PageDown}, {"IC", NamedKey::Insert},
                {"DC", NamedKey::Delete}};
  for (const auto& k : kNamed) {
    if (k.name == base) return PcKeyFor(k.key, text.back() - '1');
  }
  return std::nullopt;
}

bool Usable(const char* cap) {
  return cap != nullptr && cap != reinterpret_cast<char*>(-1);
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
  glyphs_ = GlyphsForLocale();
  RequireAddressableTerminal(fileno(out_));
  curses_ = newterm(nullptr, out_, stdin);
  if (curses_ == nullptr) throw std::runtime_error("cannot set up the terminal");
  cbreak();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  set_escdelay(kEscapeDelayMilliseconds);
  // A terminal that cannot blink underlines what blinks, so the picker's highlight shows.
  blink_ = (termattrs() & A_BLINK) != 0 ? A_BLINK : A_UNDERLINE;
  if (allow_colours && has_colors() && start_color() == OK) {
    colours_ = true;
    sixteen_colours_ = COLORS >= 16 && COLOR_PAIRS >= 128;
    // Pair 0 is fixed; black on black is drawn invisible.
    for (int pair = 1; pair < (sixteen_colours_ ? 16 : 8) * 8; ++pair) {
      const auto [fg, bg] = PairColours(pair);
      init_pair(static_cast<short>(pair), fg, bg);
    }
  }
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
// again on the normal screen, so the final message stays readable, in the same glyphs
// and looks (through terminfo, as curses is gone).
void TerminalBackend::ReprintLastScreen() {
  const char* enter_alternate = tigetstr(const_cast<char*>("smcup"));
  if (!Usable(enter_alternate) || drawn_version_ == UINT64_MAX) {
    std::fputs("\n", out_);
    std::fflush(out_);
    return;
  }
  const auto cap = [](const char* name) {
    const char* value = tigetstr(const_cast<char*>(name));
    return Usable(value) ? value : nullptr;
  };
  const char* reset = cap("sgr0");
  const char* set_fg = cap("setaf");
  const char* set_bg = cap("setab");
  const char* lines_on = cap("smacs");
  const char* lines_off = cap("rmacs");
  const bool paint = colours_ && reset != nullptr && set_fg != nullptr && set_bg != nullptr;
  const struct {
    const char* value;
    unsigned attribute;
  } looks[] = {{cap("bold"), A_BOLD},
               {cap("rev"), A_REVERSE},
               {cap("smul"), A_UNDERLINE},
               {cap("blink"), A_BLINK}};
  // Each row cut to the window's width: a narrower window would wrap it onto two lines.
  const int width = std::clamp(COLS, 1, kColumns);
  std::string out;
  for (int row = 1; row <= kRows; ++row) {
    CellLook shown_look;  // at first the terminal's own: nothing set
    bool in_lines = false;
    const auto line_set = [&](bool on) {
      if (in_lines == on || lines_on == nullptr || lines_off == nullptr) return;
      out += on ? lines_on : lines_off;
      in_lines = on;
    };
    for (int col = 1; col <= width; ++col) {
      const Cell& cell = shown_.At(row, col);
      const Glyph& glyph = glyphs_[cell.character];
      const CellLook look = LookOf(cell);
      if (reset != nullptr && shown_look != look) {
        line_set(false);  // sgr0 may end the line set; it is set again below
        out += reset;
        for (const auto& [value, attribute] : looks) {
          if (value != nullptr && (look.attributes & attribute) != 0) out += value;
        }
        if (paint) {
          const auto [fg, bg] = PairColours(look.pair);
          out += tiparm(set_fg, fg);
          out += tiparm(set_bg, bg);
        }
        shown_look = look;
      }
      const chtype line = glyph.kind == Glyph::Kind::LineDrawing ? NCURSES_ACS(glyph.character) : 0;
      line_set((line & A_ALTCHARSET) != 0);
      if ((look.attributes & A_INVIS) != 0) {
        out += ' ';  // black on black, as the screen showed it
      } else if (line != 0) {
        out += static_cast<char>(line & A_CHARTEXT);
      } else {
        AppendInLocale(out, glyph.character);
      }
    }
    line_set(false);
    if (shown_look != CellLook{}) out += reset;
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
  std::vector<Key> keys;
  bool dropped = false;
  // A key typed while the notice stands (or before the screen is back after it) would
  // answer a question nobody could see.
  const auto deliver = [&] {
    for (const Key& key : keys) {
      if (ScreenInView()) {
        keyboard.Push(key);
      } else {
        dropped = true;
      }
    }
    keys.clear();
  };
  wint_t key = 0;
  for (;;) {
    const int kind = wget_wch(stdscr, &key);
    if (kind == ERR) break;
    if (kind == KEY_CODE_YES && key == KEY_RESIZE) {
      drawn_version_ = UINT64_MAX;  // redraw, or show the notice
      continue;
    }
    if (kind == KEY_CODE_YES) {
      // A key curses knows: an ESC before it stood alone.
      sequences_.Pause(keys);
      if (const std::optional<Key> pc_key = CursesKey(key)) keys.push_back(*pc_key);
    } else {
      // What curses does not know comes as characters: ESC and the rest of a sequence,
      // or Alt and a character.
      sequences_.Feed(static_cast<char32_t>(key), keys);
    }
    deliver();
  }
  // Curses waited its escape delay for an ESC, and handed the rest of a sequence it did
  // not know at once: what followed the ESC is complete.
  sequences_.Pause(keys);
  deliver();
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
  // A terminal that has gone (its window closed) types no more keys.
  if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 && keyboard.Empty()) {
    signals_.TerminalHungUp();
  }
  if (screen.Version() != drawn_version_) Draw(screen);  // a resize asks for it
}

// Asked by the pace, an interval after the last drawing.
void TerminalBackend::ScreenChanged(const TextBuffer& screen) {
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

TerminalBackend::CellLook TerminalBackend::LookOf(const Cell& cell) const {
  const int fg = cell.attribute & 15, bg = (cell.attribute >> 4) & 7;
  CellLook look;
  look.attributes = (cell.attribute & 0x80) ? blink_ : A_NORMAL;
  if (colours_) {
    look.pair = static_cast<short>((sixteen_colours_ ? fg : (fg & 7)) * 8 + bg);
    if (look.pair == 0) look.attributes |= A_INVIS;
    if (fg >= 8 && !sixteen_colours_) look.attributes |= A_BOLD;
  } else {
    // The monochrome adapter's attributes: reverse, underline, intensity, nothing.
    if (bg != 0) look.attributes |= A_REVERSE;
    if (bg == 0 && (fg & 7) == 1) look.attributes |= A_UNDERLINE;
    if (fg >= 8) look.attributes |= A_BOLD;
    if ((cell.attribute & 0x77) == 0) look.attributes |= A_INVIS;
  }
  // A full block is a blank in reverse.
  if (glyphs_[cell.character].kind == Glyph::Kind::FullBlock) look.attributes ^= A_REVERSE;
  return look;
}

void TerminalBackend::DrawCell(int row, int column, const Cell& cell) {
  const CellLook look = LookOf(cell);
  const Glyph& glyph = glyphs_[cell.character];
  if (glyph.kind == Glyph::Kind::LineDrawing) {
    mvaddch(row - 1, column - 1,
            NCURSES_ACS(glyph.character) | look.attributes | COLOR_PAIR(look.pair));
    return;
  }
  wchar_t text[2] = {static_cast<wchar_t>(glyph.character), 0};
  cchar_t shown;
  setcchar(&shown, text, look.attributes, look.pair, nullptr);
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

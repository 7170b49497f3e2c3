#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "pc/api.h"
#include "pc/backends/pace.h"
#include "pc/backends/stop_signals.h"
#include "pc/backends/terminal_glyphs.h"
#include "pc/backends/terminal_keys.h"
#include "pc/machine/backend.h"

struct screen;  // curses' SCREEN

namespace jb::pc {

// A terminal through ncursesw. The PC screen is drawn into the top-left 80 x 25 cells and
// refreshed when the program waits and otherwise at most about 30 times a second. A
// smaller window shows a notice instead; keys typed while the screen cannot be seen are
// dropped with a beep, so nothing is ever answered unseen. The terminal is restored when
// the backend goes, however the program ends; the last screen stays in view with the
// cursor below it.
class JB_API TerminalBackend : public Backend {
 public:
  // Takes over the terminal that standard input reads, drawing on `screen` (standard
  // output, or the terminal itself when standard output goes elsewhere) in the characters
  // of the locale the program chose (setlocale(LC_CTYPE, "") in main); throws
  // std::runtime_error when it cannot, or when the terminal cannot place the cursor
  // (TERM=dumb).
  TerminalBackend(bool allow_colours, std::FILE* screen);
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  uint32_t TicksSinceMidnight() override;
  LocalDateTime Now() override;
  bool HasColours() const override { return colours_; }
  void Pump(Keyboard& keyboard) override;
  void Idle(WaitKind kind, const TextBuffer& screen, Keyboard& keyboard) override;
  void ScreenChanged(const TextBuffer& screen) override;
  void Speaker(bool on, unsigned divisor) override;
  void Finish(const TextBuffer& screen) override;
  // In terminal_outside.cpp: curses steps aside, the screen's rows above the cursor are
  // printed on the normal screen, and Ctrl-C and Ctrl-\ go to the other program only.
  void RunOutside(const TextBuffer& screen, const Outside& outside) override;
  StopRequests& Stops() override { return signals_; }

 private:
  // How a cell shows here: its colour pair (8 * foreground + background, 0 without
  // colours) and the curses attributes it adds. The live screen and the last screen
  // printed again at the end take it from here alike.
  struct CellLook {
    short pair = 0;
    unsigned attributes = 0;
    bool operator==(const CellLook&) const = default;
  };
  CellLook LookOf(const Cell& cell) const;
  void Draw(const TextBuffer& screen);
  void DrawCell(int row, int column, const Cell& cell);
  void DrawNotice();
  void ShowCursor(bool shown);
  bool ScreenInView() const;
  void Restore();
  void ReprintLastScreen();
  void TakeBack();

  StopSignals signals_;
  std::FILE* out_;
  ::screen* curses_ = nullptr;
  std::array<Glyph, 256> glyphs_;
  KeySequences sequences_;
  bool colours_ = false;
  bool sixteen_colours_ = false;
  bool restored_ = false;
  uint64_t drawn_version_ = UINT64_MAX;
  Pace draw_pace_{std::chrono::milliseconds(33), wants_change};
  CellGrid shown_;  // what the terminal shows, or would but for the notice
  bool notice_up_ = false;
  bool cursor_shown_ = true;
  unsigned blink_ = 0;  // the curses attribute that shows the PC's blink
};

}  // namespace jb::pc

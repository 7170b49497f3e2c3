#pragma once

#include <signal.h>

#include <chrono>
#include <cstdint>

#include "pc/machine/backend.h"

namespace jb::pc {

// A terminal through ncursesw. The PC screen is drawn into the top-left 80 x 25 cells and
// refreshed when the program waits and otherwise at most about 30 times a second. The
// terminal is restored when the backend goes, however the program ends; the last screen
// stays in view with the cursor below it.
class TerminalBackend : public Backend {
 public:
  // Takes over the terminal on standard input and output; throws std::runtime_error when
  // it cannot.
  explicit TerminalBackend(bool allow_colours);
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
  void RunOutside(const TextBuffer& screen, const std::function<void()>& outside) override;

 private:
  void Draw(const TextBuffer& screen);
  void DrawNotice();
  void CheckSignals();
  void Restore();
  void ReprintLastScreen();
  void TakeBack();

  int signal_fd_ = -1;
  sigset_t saved_mask_{};
  bool colours_ = false;
  bool sixteen_colours_ = false;
  bool restored_ = false;
  uint64_t drawn_version_ = UINT64_MAX;
  unsigned writes_since_check_ = 0;
  std::chrono::steady_clock::time_point last_draw_{};
  TextBuffer last_screen_;  // what the terminal shows
  bool showing_notice_ = false;
  bool cursor_shown_ = true;
  unsigned blink_ = 0;  // the curses attribute that shows the PC's blink
};

}  // namespace jb::pc

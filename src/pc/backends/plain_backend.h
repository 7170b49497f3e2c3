#pragma once

#include <signal.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "pc/api.h"
#include "pc/backends/key_by_key_input.h"
#include "pc/backends/pace.h"
#include "pc/backends/stop_signals.h"
#include "pc/backends/terminal_glyphs.h"
#include "pc/backends/terminal_keys.h"
#include "pc/machine/backend.h"

namespace jb::pc {

// Standard streams that are not a terminal: each byte of input answers one key wait, the
// screen is printed as 25 text lines in the characters of the locale the program chose
// (setlocale(LC_CTYPE, "") in main) whenever a key wait
// starts (or a timed one has lasted) and it changed. Timed waits run on a virtual clock,
// started at the local time, so scripts never sit idle. A terminal on input (one curses
// cannot drive) is read key by key, its characters and escape sequences decoded as the
// terminal backend decodes them, and given back as it was. A closed output loses only the
// picture; a stop signal ends the program as an interruption.
class JB_API PlainBackend : public Backend {
 public:
  PlainBackend(int input_fd, std::FILE* output, bool colours);
  ~PlainBackend() override;
  PlainBackend(const PlainBackend&) = delete;
  PlainBackend& operator=(const PlainBackend&) = delete;

  uint32_t TicksSinceMidnight() override {
    return static_cast<uint32_t>((start_ + elapsed_) % kTicksPerDay);
  }
  LocalDateTime Now() override;
  bool HasColours() const override { return colours_; }
  void Pump(Keyboard&) override {}
  void Idle(WaitKind kind, const TextBuffer& screen, Keyboard& keyboard) override;
  // A long run without waits still hears a stop signal: the pace asks, now and then.
  void ScreenChanged(const TextBuffer&) override {
    signal_pace_.Restart();
    signals_.Check();
  }
  void Finish(const TextBuffer& screen) override { PrintIfChanged(screen); }
  // The other program shares standard input and output, after the screen as it stands.
  void RunOutside(const TextBuffer& screen, const Outside& outside) override;
  StopRequests& Stops() override { return signals_; }

 private:
  void PrintIfChanged(const TextBuffer& screen);
  enum class Read { Byte, Paused, Ended };
  // A byte, or nothing within the time (-1: no limit), or the end of input.
  Read ReadByte(uint8_t& byte, int timeout_milliseconds);
  void DecodeTyped(uint8_t byte, std::vector<Key>& keys);

  int input_fd_;
  int output_fd_;
  bool colours_;
  uint64_t start_;
  uint64_t elapsed_ = 0;
  bool terminal_input_;
  std::array<std::string, 256> glyphs_;
  KeySequences sequences_;
  std::mbstate_t typed_state_{};
  StopSignals signals_;
  Pace signal_pace_{std::chrono::milliseconds(33), wants_change};
  KeyByKeyInput input_mode_;
  struct sigaction saved_pipe_action_ {};
  uint64_t timed_version_ = UINT64_MAX;  // the screen a timed wait found, and when
  uint64_t timed_from_ = 0;
  uint64_t printed_version_ = UINT64_MAX;
  std::string printed_;
  bool output_lost_ = false;
};

}  // namespace jb::pc

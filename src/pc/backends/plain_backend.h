#pragma once

#include <signal.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "pc/backends/key_by_key_input.h"
#include "pc/backends/pace.h"
#include "pc/backends/stop_signals.h"
#include "pc/machine/backend.h"

namespace jb::pc {

// Standard streams that are not a terminal: each byte of input answers one key wait, the
// screen is printed as 25 text lines whenever a wait starts and it changed. Timed waits
// run on a virtual clock, started at the local time, so scripts never sit idle. A terminal
// on input (one curses cannot drive) is read byte by byte and given back as it was. A
// closed output loses only the picture; a stop signal ends the program as an interruption.
class PlainBackend : public Backend {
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
  // A long run without waits still hears a stop signal.
  void ScreenChanged(const TextBuffer&) override {
    if (signal_pace_.Due()) signals_.Check();
  }
  void Finish(const TextBuffer& screen) override { PrintIfChanged(screen); }
  // The other program shares standard input and output, after the screen as it stands.
  void RunOutside(const TextBuffer& screen, const std::function<void()>& outside) override;
  StopRequests& Stops() override { return signals_; }

 private:
  void PrintIfChanged(const TextBuffer& screen);
  bool ReadByte(uint8_t& byte);

  int input_fd_;
  int output_fd_;
  bool colours_;
  uint64_t start_;
  uint64_t elapsed_ = 0;
  StopSignals signals_;
  Pace signal_pace_{std::chrono::milliseconds(33)};
  KeyByKeyInput input_mode_;
  struct sigaction saved_pipe_action_ {};
  uint64_t printed_version_ = UINT64_MAX;
  std::string printed_;
  bool output_lost_ = false;
};

}  // namespace jb::pc

#pragma once

#include <cstdint>
#include <cstdio>

#include "pc/machine/backend.h"

namespace jb::pc {

// Standard streams that are not a terminal: each byte of input answers one key wait, the
// screen is printed as 25 text lines whenever a wait starts and it changed. Timed waits
// run on a virtual clock, started at the local time, so scripts never sit idle.
class PlainBackend : public Backend {
 public:
  PlainBackend(int input_fd, std::FILE* output, bool colours);

  uint32_t TicksSinceMidnight() override {
    return static_cast<uint32_t>((start_ + elapsed_) % kTicksPerDay);
  }
  LocalDateTime Now() override;
  bool HasColours() const override { return colours_; }
  void Pump(Keyboard&) override {}
  void Idle(WaitKind kind, const TextBuffer& screen, Keyboard& keyboard) override;
  void Finish(const TextBuffer& screen) override { PrintIfChanged(screen); }
  // The other program shares standard input and output, after the screen as it stands.
  void RunOutside(const TextBuffer& screen, const std::function<void()>& outside) override;

 private:
  void PrintIfChanged(const TextBuffer& screen);
  bool ReadByte(uint8_t& byte);

  int input_fd_;
  std::FILE* output_;
  bool colours_;
  uint64_t start_;
  uint64_t elapsed_ = 0;
  uint64_t printed_version_ = UINT64_MAX;
};

}  // namespace jb::pc

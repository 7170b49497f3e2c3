#include "pc/backends/plain_backend.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "pc/machine/program_end.h"
#include "pc/machine/screen_text.h"
#include "pc/time/real_time.h"

namespace jb::pc {

PlainBackend::PlainBackend(int input_fd, std::FILE* output, bool colours)
    : input_fd_(input_fd), output_(output), colours_(colours), start_(RealTicksSinceMidnight()) {}

LocalDateTime PlainBackend::Now() {
  return RealNow();
}

void PlainBackend::PrintIfChanged(const TextBuffer& screen) {
  if (screen.version == printed_version_) return;
  printed_version_ = screen.version;
  const std::string text = ScreenAsUtf8(screen);
  // A closed output only loses the picture; the program's work goes on.
  if (std::fwrite(text.data(), 1, text.size(), output_) == text.size()) std::fflush(output_);
}

bool PlainBackend::ReadByte(uint8_t& byte) {
  for (;;) {
    const ssize_t n = read(input_fd_, &byte, 1);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

void PlainBackend::Idle(WaitKind kind, const TextBuffer& screen, Keyboard& keyboard) {
  PrintIfChanged(screen);
  if (kind == WaitKind::Time) {
    ++elapsed_;
    return;
  }
  uint8_t byte = 0;
  if (!ReadByte(byte)) throw ProgramEnd{EndReason::InputEnded};
  if (byte == 0) {
    // NUL and the next byte are one extended key, as the PC delivers it.
    uint8_t scan = 0;
    if (!ReadByte(scan)) throw ProgramEnd{EndReason::InputEnded};
    keyboard.Push(Key{0, scan});
  } else {
    // A script's line end stands for Enter.
    keyboard.Push(Key{byte == '\n' ? uint8_t{13} : byte, 0});
  }
}

void PlainBackend::RunOutside(const TextBuffer& screen, const std::function<void()>& outside) {
  PrintIfChanged(screen);
  std::fflush(output_);
  outside();
}

}  // namespace jb::pc

#include "pc/backends/plain_backend.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>

#include "pc/machine/program_end.h"
#include "pc/machine/screen_text.h"
#include "pc/time/real_time.h"

namespace jb::pc {

PlainBackend::PlainBackend(int input_fd, std::FILE* output, bool colours)
    : input_fd_(input_fd),
      output_fd_(fileno(output)),
      colours_(colours),
      start_(RealTicksSinceMidnight()),
      input_mode_(input_fd) {
  // A closed output must not end the program: writes to it fail instead.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &saved_pipe_action_);
  std::fflush(output);  // whatever was printed before comes first
}

PlainBackend::~PlainBackend() {
  sigaction(SIGPIPE, &saved_pipe_action_, nullptr);
}

LocalDateTime PlainBackend::Now() {
  return RealNow();
}

void PlainBackend::PrintIfChanged(const TextBuffer& screen) {
  // A moved cursor alone changes nothing that is printed.
  if (screen.Version() == printed_version_ || output_lost_) return;
  printed_version_ = screen.Version();
  std::string text = ScreenAsUtf8(screen);
  if (text == printed_) return;
  printed_ = std::move(text);
  for (size_t done = 0; done < printed_.size();) {
    const ssize_t n = write(output_fd_, printed_.data() + done, printed_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      output_lost_ = true;  // only the picture is lost; the program's work goes on
      return;
    }
    done += static_cast<size_t>(n);
  }
}

bool PlainBackend::ReadByte(uint8_t& byte) {
  for (;;) {
    pollfd fds[2] = {{input_fd_, POLLIN, 0}, {signals_.Descriptor(), POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("cannot wait for input");
    }
    signals_.Check();
    const ssize_t n = read(input_fd_, &byte, 1);
    if (n == 1) return true;
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    return false;
  }
}

void PlainBackend::Idle(WaitKind kind, const TextBuffer& screen, Keyboard& keyboard) {
  signals_.Check();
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
  signals_.LendInterrupts([&] { input_mode_.Lend(outside); });
}

}  // namespace jb::pc

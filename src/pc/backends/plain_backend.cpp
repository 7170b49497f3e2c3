#include "pc/backends/plain_backend.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cwchar>
#include <stdexcept>
#include <string>

#include "pc/machine/cp437.h"
#include "pc/machine/program_end.h"
#include "pc/time/real_time.h"

namespace jb::pc {

PlainBackend::PlainBackend(int input_fd, std::FILE* output, bool colours)
    : input_fd_(input_fd),
      output_fd_(fileno(output)),
      colours_(colours),
      start_(RealTicksSinceMidnight()),
      terminal_input_(isatty(input_fd) != 0),
      input_mode_(input_fd) {
  glyphs_ = TextGlyphsForLocale();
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
  std::string text;
  for (int row = 1; row <= kRows; ++row) {
    const std::string bytes = screen.RowText(row);
    const size_t end = bytes.find_last_not_of(' ');  // trailing blanks dropped
    for (size_t i = 0; end != std::string::npos && i <= end; ++i) {
      text += glyphs_[static_cast<uint8_t>(bytes[i])];
    }
    text += '\n';
  }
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

PlainBackend::Read PlainBackend::ReadByte(uint8_t& byte, int timeout_milliseconds) {
  for (;;) {
    pollfd fds[2] = {{input_fd_, POLLIN, 0}, {signals_.Descriptor(), POLLIN, 0}};
    const int ready = poll(fds, 2, timeout_milliseconds);
    if (ready < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("cannot wait for input");
    }
    signals_.Check();
    if (ready == 0) return Read::Paused;
    const ssize_t n = read(input_fd_, &byte, 1);
    if (n == 1) return Read::Byte;
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // A terminal that has gone (its window closed) is a hang-up, not a script's end.
    if (terminal_input_ && (fds[0].revents & (POLLHUP | POLLERR)) != 0) signals_.TerminalHungUp();
    return Read::Ended;
  }
}

void PlainBackend::Idle(WaitKind kind, const TextBuffer& screen, Keyboard& keyboard) {
  signals_.Check();
  if (kind == WaitKind::Time) {
    // A timed wait shows its screen once the screen has stood half a second: the ticks
    // of a tune or a beep are no stop to look at, a note of a second is.
    if (screen.Version() != timed_version_) {
      timed_version_ = screen.Version();
      timed_from_ = elapsed_;
    }
    ++elapsed_;
    constexpr auto kHalfASecond = static_cast<uint64_t>(kTicksPerSecond / 2);
    if (elapsed_ - timed_from_ >= kHalfASecond) PrintIfChanged(screen);
    return;
  }
  PrintIfChanged(screen);
  std::vector<Key> keys;
  while (keys.empty()) {
    uint8_t byte = 0;
    const Read read = ReadByte(byte, sequences_.Pending() ? kEscapeDelayMilliseconds : -1);
    if (read != Read::Byte) {
      if (!sequences_.Pending()) throw ProgramEnd{EndReason::InputEnded};
      sequences_.Pause(keys);  // what followed an ESC ends at a pause, or with the input
    } else if (byte == 0 && !sequences_.Pending()) {
      // NUL and the next byte are one extended key, as the PC delivers it.
      uint8_t scan = 0;
      if (ReadByte(scan, -1) != Read::Byte) throw ProgramEnd{EndReason::InputEnded};
      keys.push_back(Key{0, scan});
    } else if (terminal_input_) {
      DecodeTyped(byte, keys);
    } else {
      // A script's line end stands for Enter; every other byte is its key.
      keys.push_back(Key{byte == '\n' ? uint8_t{13} : byte, 0});
    }
  }
  for (const Key& key : keys) keyboard.Push(key);
}

// A byte typed on a terminal: characters in the locale's encoding, and the escape
// sequences of its keys, decoded as the terminal backend decodes them.
void PlainBackend::DecodeTyped(uint8_t byte, std::vector<Key>& keys) {
  wchar_t character = 0;
  const char in = static_cast<char>(byte);
  const size_t n = std::mbrtowc(&character, &in, 1, &typed_state_);
  if (n == static_cast<size_t>(-2)) return;  // more of the character is to come
  if (n == static_cast<size_t>(-1)) {
    // Not in the locale's encoding: the byte is its code page 437 character.
    typed_state_ = {};
    character = static_cast<wchar_t>(Cp437ToUnicode(byte));
  }
  sequences_.Feed(static_cast<char32_t>(character), keys);
}

void PlainBackend::RunOutside(const TextBuffer& screen, const Outside& outside) {
  PrintIfChanged(screen);
  // The other program shares this program's own streams.
  signals_.LendInterrupts([&] { input_mode_.Lend([&] { outside({}); }); });
}

}  // namespace jb::pc

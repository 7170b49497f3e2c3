/*
 * Sets a terminal to key-by-key input on construction and restores it on destruction; when the
 * settings were not changed, the destructor leaves them alone and Lend just runs its callback.
 */
#include "pc/backends/key_by_key_input.h"

#include <unistd.h>

#include <cerrno>

namespace jb::pc {

KeyByKeyInput::KeyByKeyInput(int fd) : fd_(fd) {
  if (!isatty(fd) || tcgetattr(fd, &saved_) != 0) return;
  keys_ = saved_;
  keys_.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  keys_.c_cc[VMIN] = 1;
  keys_.c_cc[VTIME] = 0;
  // TCSANOW keeps what was typed ahead: it is read as keys.
  changed_ = tcsetattr(fd, TCSANOW, &keys_) == 0;
}

KeyByKeyInput::~KeyByKeyInput() {
  if (changed_) Set(saved_);
}

void KeyByKeyInput::Set(const termios& settings) {
  while (tcsetattr(fd_, TCSANOW, &settings) != 0 && errno == EINTR) {
  }
}

void KeyByKeyInput::Lend(const std::function<void()>& outside) {
  if (!changed_) {
    outside();
    return;
  }
  Set(saved_);
  // The destructor sets key-by-key input again even when outside throws.
  struct Again {
    KeyByKeyInput& input;
    ~Again() { input.Set(input.keys_); }
  } again{*this};
  outside();
}

}  // namespace jb::pc

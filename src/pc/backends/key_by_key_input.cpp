#include "pc/backends/key_by_key_input.h"

#include <unistd.h>

#include <cerrno>

namespace jb::pc {

KeyByKeyInput::KeyByKeyInput(int fd) : fd_(fd) {
  if (!isatty(fd) || tcgetattr(fd, &saved_) != 0) return;
  termios keys = saved_;
  keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  keys.c_cc[VMIN] = 1;
  keys.c_cc[VTIME] = 0;
  // TCSANOW keeps what was typed ahead: it is read as keys.
  changed_ = tcsetattr(fd, TCSANOW, &keys) == 0;
}

KeyByKeyInput::~KeyByKeyInput() {
  if (!changed_) return;
  while (tcsetattr(fd_, TCSANOW, &saved_) != 0 && errno == EINTR) {
  }
}

}  // namespace jb::pc

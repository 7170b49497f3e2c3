#pragma once

#include <termios.h>

#include <functional>

#include "pc/api.h"

namespace jb::pc {

// A terminal on the given descriptor set to hand over each byte as it is typed
// (non-canonical, no echo; signal keys still signal) for as long as this lives, then given
// back its settings as they were. Anything but a terminal is left alone.
class JB_API KeyByKeyInput {
 public:
  explicit KeyByKeyInput(int fd);
  ~KeyByKeyInput();
  KeyByKeyInput(const KeyByKeyInput&) = delete;
  KeyByKeyInput& operator=(const KeyByKeyInput&) = delete;

  // Another program gets the terminal in its settings as they were while `outside` runs;
  // key by key again afterwards, however it ends.
  void Lend(const std::function<void()>& outside);

 private:
  void Set(const termios& settings);

  int fd_;
  bool changed_ = false;
  termios saved_{};
  termios keys_{};
};

}  // namespace jb::pc

#pragma once

#include <cstdint>
#include <deque>

namespace jb::pc {

// One key as the PC's keyboard buffer holds it: a character code, or 0 and a scan code
// for an extended key.
struct Key {
  uint8_t character = 0;
  uint8_t scan = 0;
};

class Keyboard {
 public:
  void Push(Key key) { keys_.push_back(key); }
  bool Pop(Key& key) {
    if (keys_.empty()) return false;
    key = keys_.front();
    keys_.pop_front();
    return true;
  }
  bool Empty() const { return keys_.empty(); }

 private:
  std::deque<Key> keys_;
};

}  // namespace jb::pc

#pragma once

#include <chrono>

namespace jb::pc {

// Lets something costly happen at most once an interval from a call made very often
// (every change of the screen): only every 64th call even reads the clock.
class Pace {
 public:
  explicit Pace(std::chrono::milliseconds interval) : interval_(interval) {}

  bool Due() {
    if (++calls_ < 64) return false;
    calls_ = 0;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < interval_) return false;
    last_ = now;
    return true;
  }
  // It just happened by other means: the interval starts again.
  void Restart() { last_ = std::chrono::steady_clock::now(); }

 private:
  std::chrono::milliseconds interval_;
  unsigned calls_ = 0;
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

}  // namespace jb::pc

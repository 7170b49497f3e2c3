#pragma once

#include <chrono>

namespace jb::pc {

// Lets something costly (a redraw, a look for signals) happen at most once an interval,
// from the screen's notices.
class Pace {
 public:
  explicit Pace(std::chrono::milliseconds interval) : interval_(interval) {}

  bool Due() {
    // Asked at every notice of text memory (one for each 64 changes), ten million times
    // in a large merge: reading the clock each time would cost a tenth of it. Every 64th
    // call is often enough.
    if (++calls_ % 64 != 0) return false;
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

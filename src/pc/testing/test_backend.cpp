#include "pc/testing/test_backend.h"

#include <stdexcept>

#include "pc/machine/program_end.h"

namespace jb::pc {

void TestBackend::Type(const std::string& characters) {
  for (char c : characters) ScheduleAt(elapsed_, Key{static_cast<uint8_t>(c), 0});
}

void TestBackend::TypeAfter(uint64_t ticks, const std::string& characters) {
  for (char c : characters) ScheduleAt(elapsed_ + ticks++, Key{static_cast<uint8_t>(c), 0});
}

void TestBackend::Pump(Keyboard& keyboard) {
  while (!scheduled_.empty() && scheduled_.begin()->first <= elapsed_) {
    keyboard.Push(scheduled_.begin()->second);
    scheduled_.erase(scheduled_.begin());
  }
}

void TestBackend::Idle(WaitKind kind, const TextBuffer&, Keyboard& keyboard) {
  ++idle_calls;
  // A wait still going after a virtual day waits for what never comes: the test fails
  // at once instead of hanging.
  if (elapsed_ >= kTicksPerDay) throw std::runtime_error("a wait went on for a virtual day");
  if (kind == WaitKind::Key && scheduled_.empty() && keyboard.Empty()) {
    throw ProgramEnd{EndReason::InputEnded};
  }
  if (kind == WaitKind::Key && !scheduled_.empty() && scheduled_.begin()->first > elapsed_) {
    elapsed_ = scheduled_.begin()->first;  // nothing else can happen before it
  } else {
    ++elapsed_;
  }
  Pump(keyboard);
}

void TestBackend::Speaker(bool on, unsigned divisor) {
  if (on) {
    tones_.push_back({divisor, elapsed_, elapsed_});
  } else if (!tones_.empty()) {
    tones_.back().end_tick = elapsed_;
  }
}

}  // namespace jb::pc

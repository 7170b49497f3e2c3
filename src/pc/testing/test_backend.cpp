#include "pc/testing/test_backend.h"

#include <chrono>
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
  // A loop that also waits for a key, with no key left to come, would never end.
  if (kind != WaitKind::Time && scheduled_.empty() && keyboard.Empty()) {
    throw ProgramEnd{EndReason::InputEnded};
  }
  if (kind == WaitKind::Key && !scheduled_.empty() && scheduled_.begin()->first > elapsed_) {
    elapsed_ = scheduled_.begin()->first;  // nothing else can happen before it
  } else {
    ++elapsed_;
  }
  Pump(keyboard);
}

LocalDateTime TestBackend::Now() {
  namespace chrono = std::chrono;
  const int64_t ticks = TicksSinceFirstMidnight();
  const chrono::year_month_day date{
      chrono::sys_days{chrono::year{first_day_.year} / first_day_.month / first_day_.day} +
      chrono::days{ticks / kTicksPerDay}};
  // DOS's time of day is the tick count in whole seconds.
  const int64_t second = ticks % kTicksPerDay * 65536 / 1193182;
  return {static_cast<int>(date.year()),          static_cast<int>(unsigned{date.month()}),
          static_cast<int>(unsigned{date.day()}), static_cast<int>(second / 3600),
          static_cast<int>(second / 60 % 60),     static_cast<int>(second % 60)};
}

void TestBackend::SetNow(LocalDateTime now) {
  first_day_ = now;
  const int64_t second = now.hour * 3600 + now.minute * 60 + now.second;
  // The first tick of that second.
  const int64_t tick = (second * 1193182 + 65535) / 65536;
  start_ = tick - static_cast<int64_t>(elapsed_);
}

void TestBackend::Speaker(bool on, unsigned divisor) {
  sounding_ = on;
  if (on) {
    tones_.push_back({divisor, elapsed_, elapsed_});
  } else if (!tones_.empty()) {
    tones_.back().end_tick = elapsed_;
  }
}

void TestBackend::SpeakerPitch(unsigned divisor) {
  if (!sounding_) return;
  tones_.back().end_tick = elapsed_;
  tones_.push_back({divisor, elapsed_, elapsed_});
}

}  // namespace jb::pc

#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "pc/machine/backend.h"

namespace jb::pc {

// A scripted keyboard and a virtual clock: every wait ends at once in real time, and
// keys arrive at the virtual tick a test chose, also in the middle of a timed wait. A
// wait that lasts a virtual day throws std::runtime_error, so a test never hangs.
class TestBackend : public Backend {
 public:
  // One note: a tone, or one pitch of a tune.
  struct ToneEvent {
    unsigned divisor;
    uint64_t start_tick;
    uint64_t end_tick;  // equals start_tick while the tone still sounds
  };

  explicit TestBackend(uint32_t start_tick_of_day = 0, bool colours = true)
      : start_(start_tick_of_day), colours_(colours) {}

  // Queues keys that are there from the start.
  void Type(const std::string& characters);
  // Keys that arrive one after another, the first after the given number of ticks: after
  // the timed notes that a run shows first.
  void TypeAfter(uint64_t ticks, const std::string& characters);
  void TypeExtended(uint8_t scan) { ScheduleAt(elapsed_, Key{0, scan}); }
  // A key that arrives after the given number of ticks from now.
  void ScheduleAt(uint64_t tick, Key key) { scheduled_.emplace(tick, key); }
  void ScheduleAfter(uint64_t ticks, Key key) { ScheduleAt(elapsed_ + ticks, key); }

  uint64_t ElapsedTicks() const { return elapsed_; }
  const std::vector<ToneEvent>& Tones() const { return tones_; }
  // The screen as it stood each time another program was given the terminal.
  const std::vector<TextBuffer>& HandedOver() const { return handed_over_; }
  uint64_t idle_calls = 0;
  uint64_t screen_notices = 0;  // text memory's notices, one for every change

  uint32_t TicksSinceMidnight() override {
    return static_cast<uint32_t>(TicksSinceFirstMidnight() % kTicksPerDay);
  }
  // The date and time follow the virtual clock: the time of day from the tick count,
  // the date from the first day's, one more for each midnight passed.
  LocalDateTime Now() override;
  // Sets the clock to this date and time as of now; it goes on from there.
  void SetNow(LocalDateTime now);
  bool HasColours() const override { return colours_; }
  void Pump(Keyboard& keyboard) override;
  // A key wait, or a wait for a key or time, with nothing left to type is input that
  // ended: the program ends. A wait for a key or time moves the clock on by one tick.
  void Idle(WaitKind kind, const TextBuffer& screen, Keyboard& keyboard) override;
  void ScreenChanged(const TextBuffer&) override { ++screen_notices; }
  void Speaker(bool on, unsigned divisor) override;
  void SpeakerPitch(unsigned divisor) override;
  void RunOutside(const TextBuffer& screen, const Outside& outside) override {
    handed_over_.push_back(screen);
    outside({});
  }

 private:
  int64_t TicksSinceFirstMidnight() const { return start_ + static_cast<int64_t>(elapsed_); }

  // The clock at elapsed tick 0, in ticks since the first day's midnight; SetNow may
  // make it negative, never the clock itself.
  int64_t start_;
  bool colours_;
  uint64_t elapsed_ = 0;
  std::multimap<uint64_t, Key> scheduled_;
  std::vector<ToneEvent> tones_;
  std::vector<TextBuffer> handed_over_;
  bool sounding_ = false;
  LocalDateTime first_day_;
};

}  // namespace jb::pc

#pragma once

#include <cstdint>
#include <functional>

#include "pc/api.h"
#include "pc/machine/child_streams.h"
#include "pc/machine/keyboard.h"
#include "pc/machine/stop_requests.h"
#include "pc/machine/text_buffer.h"
#include "pc/time/clock.h"

namespace jb::pc {

enum class WaitKind {
  Key,   // nothing can happen until a key arrives
  Time,  // a timed wait: the clock must move on
  // A loop that polls the keyboard between timed steps of its own (a blinking cursor)
  // found no key: a key may arrive, or time pass. Where keys come from a script, the
  // next key is taken, as in a key wait, so the loop never spins on a clock alone.
  KeyOrTime,
};

// Where the PC meets the outside world: a terminal, plain streams, or a test script.
// Text memory tells it of its changes (ScreenChanged) while it wants to hear of them; a
// display may refresh then, at its own pace.
class JB_API Backend : public ScreenWatcher {
 public:
  virtual ~Backend() = default;

  virtual uint32_t TicksSinceMidnight() = 0;
  virtual LocalDateTime Now() = 0;
  // Whether the display can show colours; decides the adapter the machine pretends to be.
  virtual bool HasColours() const = 0;

  // Moves keys that have already arrived into the keyboard; never waits.
  virtual void Pump(Keyboard& keyboard) = 0;
  // Called when a polling loop found nothing: bring the display up to date, then sleep
  // until input arrives or the next tick is due (or move a virtual clock on).
  virtual void Idle(WaitKind kind, const TextBuffer& screen, Keyboard& keyboard) = 0;
  void ScreenChanged(const TextBuffer&) override {}
  // The speaker went on or off; the divisor is timer channel 2's (1193182 / divisor Hz).
  virtual void Speaker(bool /*on*/, unsigned /*divisor*/) {}
  // Timer channel 2 got a new divisor while the speaker sounds: the next note of a tune.
  virtual void SpeakerPitch(unsigned /*divisor*/) {}
  // The program is ending: leave the last screen in view.
  virtual void Finish(const TextBuffer&) {}

  // Another program (a shell, a copy program) gets the terminal while `outside` runs,
  // started on the streams it is given: the screen as it stands stays in view, the
  // cursor where the screen has it, in the terminal's modes as the user had them.
  // Afterwards the display is the program's again, redrawn in full, however `outside`
  // ends.
  using Outside = std::function<void(const ChildStreams&)>;
  virtual void RunOutside(const TextBuffer& /*screen*/, const Outside& outside) { outside({}); }

  // What the calls that may wait for long wait beside (StopRequests): the stop signals
  // of a real backend; a test backend is never asked to stop.
  virtual StopRequests& Stops() { return never_; }

 private:
  StopRequests never_;
};

}  // namespace jb::pc

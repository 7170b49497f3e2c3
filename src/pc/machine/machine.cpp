/*
 * Answers the program's key, BIOS data, port and video BIOS requests from a few bytes of state,
 * and turns to the backend for keys, time and sound. Keys already buffered are taken before the
 * backend is asked for more. Writes to ports 43h and 42h build the divisor that goes out when port
 * 61h switches the speaker.
 */
#include "pc/machine/machine.h"

namespace jb::pc {

bool Machine::ReadKey(Key& key) {
  if (keyboard_.Empty()) backend_.Pump(keyboard_);
  return keyboard_.Pop(key);
}

bool Machine::KeyWaiting() {
  if (keyboard_.Empty()) backend_.Pump(keyboard_);
  return !keyboard_.Empty();
}

Key Machine::WaitForKey() {
  Key key;
  while (!ReadKey(key)) Idle(WaitKind::Key);
  return key;
}

uint8_t Machine::BiosDataByte(uint16_t offset) {
  switch (offset) {
    case 0x63:
      return adapter_.video_port_byte;
    case 0x64:
      return 0x03;
    case 0x6C:
      return static_cast<uint8_t>(TicksSinceMidnight() & 0xFF);
    default:
      return 0;
  }
}

uint8_t Machine::InPort(uint16_t port) {
  switch (port) {
    case 0x3BA:
      // With toggling on, reads from the start state give 81h, 01h, 81h in turn.
      if (adapter_.vertical_sync_toggles) sync_state_ ^= 0x80;
      return static_cast<uint8_t>(sync_state_ | 0x01);
    case 0x3DA:
      // Retrace comes and goes as on real hardware, so loops waiting for it end.
      retrace_state_ ^= 0x09;
      return retrace_state_;
    case 0x61:
      return speaker_port_;
    default:
      return 0xFF;
  }
}

void Machine::OutPort(uint16_t port, uint8_t value) {
  switch (port) {
    case 0x43:
      if ((value & 0xC0) == 0x80) timer2_low_next_ = true;
      break;
    case 0x42:
      if (timer2_low_next_) {
        timer2_divisor_ = static_cast<uint16_t>((timer2_divisor_ & 0xFF00) | value);
      } else {
        timer2_divisor_ = static_cast<uint16_t>((timer2_divisor_ & 0x00FF) | (value << 8));
      }
      // Low and high byte alternate: A9h then 04h leave 04A9h, 1193. The flag is true again only
      // after the high byte, so a half-written divisor is not announced.
      timer2_low_next_ = !timer2_low_next_;
      // A tune changes the pitch with the speaker on; a display hears one sound.
      if (timer2_low_next_ && (speaker_port_ & 3) == 3) backend_.SpeakerPitch(Timer2Divisor());
      break;
    case 0x61: {
      const bool was_on = (speaker_port_ & 3) == 3;
      speaker_port_ = value;
      const bool on = (value & 3) == 3;
      // Sound needs bits 0 and 1 together: going from 3 to 1 reports off, from 1 to 0 nothing.
      if (on != was_on) {
        backend_.Speaker(on, Timer2Divisor());
      }
      break;
    }
    default:
      break;
  }
}

void Machine::VideoBios(VideoRegisters& r) {
  if (r.ah == 0x01 || r.ah == 0x03) {
    CursorBios(r);
  } else if (r.ah == 0x1A && r.al == 0x00) {
    // Without the function r stays untouched, so the caller finds AL still 0 instead of 1Ah.
    if (adapter_.has_display_combination) {
      r.al = 0x1A;
      r.bl = adapter_.active_display_code;
      r.bh = 0;
    }
  } else if (r.ah == 0x12 && r.bl == 0x10) {
    if (adapter_.has_ega_information) {
      r.bh = adapter_.ega_mode;
      r.bl = 0x03;
      r.cl = adapter_.ega_switches;
      r.ch = 0;
    }
  }
}

}  // namespace jb::pc

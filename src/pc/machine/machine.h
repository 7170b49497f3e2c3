#pragma once

#include <cstdint>

#include "pc/api.h"
#include "pc/machine/adapter.h"
#include "pc/machine/backend.h"
#include "pc/machine/keyboard.h"
#include "pc/machine/text_buffer.h"

namespace jb::pc {

// The PC the program believes it runs on: text memory, keyboard buffer, timer, speaker,
// BIOS data bytes, ports and video BIOS. Time and input come from the backend.
class JB_API Machine {
 public:
  Machine(Backend& backend, AdapterIdentity adapter)
      : backend_(backend), adapter_(adapter), screen_(&backend) {}
  virtual ~Machine() = default;
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Text memory; every write through it reaches the backend.
  TextBuffer& Screen() { return screen_; }
  const TextBuffer& Screen() const { return screen_; }

  // The next key from the keyboard buffer, without waiting.
  bool ReadKey(Key& key);
  // int 16h: whether a key waits, left in the buffer (AH=01h); the next key, waited for
  // (AH=00h), idling as a key wait does.
  bool KeyWaiting();
  Key WaitForKey();
  // Nothing happened: let time pass (or input arrive).
  void Idle(WaitKind kind) { backend_.Idle(kind, screen_, keyboard_); }

  uint32_t TicksSinceMidnight() { return backend_.TicksSinceMidnight() % kTicksPerDay; }
  LocalDateTime Now() { return backend_.Now(); }

  // Bytes of the BIOS data area at segment 40h: 63h (video port) and 6Ch (tick count).
  uint8_t BiosDataByte(uint16_t offset);
  // Virtual, so that a test's machine can watch what the program reads of the hardware.
  virtual uint8_t InPort(uint16_t port);
  void OutPort(uint16_t port, uint8_t value);
  // int 10h: the two functions a program uses to identify the adapter, and the cursor's
  // shape (AH=01h; CH bit 5 hides it) and position (AH=03h, row and column from 0).
  void VideoBios(VideoRegisters& r);
  // A word stored straight into memory, low byte first. Of the PC's memory only the text
  // memory exists here: the adapter's first page, 4000 bytes at B800h (B000h for a
  // monochrome adapter), two bytes per cell (character, attribute), 160 bytes per row.
  // A store anywhere else is lost, as it would be on an adapter without memory there.
  void StoreWord(uint16_t segment, uint16_t offset, uint16_t word);

  const AdapterIdentity& Adapter() const { return adapter_; }
  void SetAdapter(const AdapterIdentity& adapter) { adapter_ = adapter; }
  // The program ends: the last screen stays in view.
  void Finish() { backend_.Finish(screen_); }
  // Lends the terminal to another program while `outside` runs (Backend::RunOutside).
  void RunOutside(const Backend::Outside& outside) { backend_.RunOutside(screen_, outside); }

 private:
  void CursorBios(VideoRegisters& r);
  // A divisor of 0 counts 65536.
  unsigned Timer2Divisor() const { return timer2_divisor_ == 0 ? 65536u : timer2_divisor_; }

  Backend& backend_;
  AdapterIdentity adapter_;
  TextBuffer screen_;
  Keyboard keyboard_;
  uint8_t retrace_state_ = 0;
  uint8_t sync_state_ = 0;
  // Timer channel 2: a divisor arrives as two bytes after the mode command.
  uint16_t timer2_divisor_ = 0;
  bool timer2_low_next_ = true;
  uint8_t speaker_port_ = 0;
  // The cursor's scan lines as int 10h AH=01h set them last.
  uint8_t cursor_start_ = 6;
  uint8_t cursor_end_ = 7;
};

}  // namespace jb::pc

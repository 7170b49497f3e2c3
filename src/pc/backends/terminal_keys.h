#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/api.h"
#include "pc/machine/keyboard.h"

namespace jb::pc {

// The keys of a terminal that are no character.
enum class NamedKey : uint8_t {
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PageUp,
  PageDown,
  Insert,
  Delete,
  F1,  // F1 to F12 in a row
  F12 = F1 + 11,
  BackTab,  // Shift-Tab
};

// Modifier bits as xterm numbers them in its sequences (the number there less one).
inline constexpr int kShift = 1, kAlt = 2, kCtrl = 4;

// The extended key the PC's keyboard delivered for a key with modifiers (Ctrl-Left 115,
// Shift-F1 84, F11 133, Shift-Tab 15 ...): Ctrl wins over Alt, Alt over Shift, and a
// shifted cursor key is the key itself.
JB_API Key PcKeyFor(NamedKey key, int modifiers);

// Alt with a character, as the PC delivered it: Alt-A 30 and the other letters by their
// keys, Alt-1 120 to Alt-0 129, Alt-- 130, Alt-= 131, the other punctuation by its
// key's scan code, Alt-Backspace 14, Alt-Enter 28, Alt-Tab 165, Alt-Space a blank. None
// for other control characters.
JB_API std::optional<Key> AltKeyFor(char32_t character);

// A character typed on a terminal as a key: Enter (CR or LF) 13, the erase key (DEL) 8,
// others their code page 437 byte; none for a character code page 437 lacks.
JB_API std::optional<Key> TypedKey(char32_t character);

// What a terminal sends, decoded into keys as the PC delivered them. After ESC come the
// sequences of the VT100 family (CSI and SS3 with xterm's modifiers, the Linux console's
// F1 to F5, rxvt's modified keys) and Alt with a character; any other character is a
// typed key. ESC alone is ESC once the terminal pauses (nothing more within the escape
// delay); a sequence nobody knows (a mouse report, a key no PC had) gives no key.
class JB_API KeySequences {
 public:
  // One character from the terminal; the keys it completes are appended.
  void Feed(char32_t character, std::vector<Key>& keys);
  // Nothing more came within the escape delay: what followed ESC is complete as it is.
  void Pause(std::vector<Key>& keys);
  // An ESC awaits the rest of its sequence.
  bool Pending() const { return escaped_; }

 private:
  bool escaped_ = false;
  std::string after_;  // what followed the ESC so far, all ASCII
};

// How long a terminal's ESC waits for the rest of its sequence.
inline constexpr int kEscapeDelayMilliseconds = 25;

}  // namespace jb::pc

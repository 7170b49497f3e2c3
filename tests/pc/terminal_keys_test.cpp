/*
 * Checks the decoder that turns characters and escape sequences from a terminal into the keys of a
 * PC keyboard. Feed takes one character at a time and appends finished keys to the caller's
 * vector, while Pause says that nothing more follows and so settles an Esc or a sequence still
 * held back. PcKeyFor, tested on its own, maps a named key and its modifiers to a scan code.
 */
#include "pc/backends/terminal_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace jb::pc {
namespace {

// The keys of what a terminal sent, the terminal pausing after it.
std::string KeysOf(const std::u32string& sent) {
  // The decoder keeps state between characters, so each call starts with a new one and no case can
  // leak into the next.
  KeySequences sequences;
  std::vector<Key> keys;
  for (char32_t c : sent) sequences.Feed(c, keys);
  // Without the pause a lone Esc would stay pending and give no key; with it Esc gives 27, and Esc
  // [ gives Alt-[ as -26.
  sequences.Pause(keys);
  std::string shown;
  for (const Key& key : keys) {
    shown += (shown.empty() ? "" : " ") +
             (key.character != 0 ? std::to_string(key.character) : "-" + std::to_string(key.scan));
  }
  return shown;
}

// Each key as ReadKeyCode gives it: the character code, or minus the scan code.
TEST(TerminalKeys, SequencesBecomeTheKeysThePcDelivered) {
  // Some literals are split after \x1b because a hex digit following it would be taken into the
  // escape: \x1ba is the single character 0x1BA. In sequences such as Esc [ 1 ; 5 D the number
  // after the semicolon is 1 plus Shift 1, Alt 2 and Ctrl 4, so 5 means Ctrl and the key is
  // Ctrl-Left, scan code 115.
  const struct {
    std::u32string sent;
    std::string keys;
  } cases[] = {
      {U"a\r\n\x7f", "97 13 13 8"},
      {U"\u00e9\u2603", "130"},  // é, and a snowman code page 437 lacks
      {U"\x1b", "27"},
      {U"\x1b\x1b", "27 27"},
      {U"\x1b"
       U"a",
       "-30"},
      {U"\x1b"
       U"A",
       "-30"},
      {U"\x1bm", "-50"},
      {U"\x1b"
       U"1",
       "-120"},
      {U"\x1b"
       U"0",
       "-129"},
      {U"\x1b-", "-130"},
      {U"\x1b!", "-120"},  // Alt-Shift-1 is Alt-1
      {U"\x1b\x7f", "-14"},
      {U"\x1b\x01", "27 1"},
      {U"\x1b[", "-26"},
      {U"\x1bO", "-24"},
      {U"\x1b[A", "-72"},
      {U"\x1bOA", "-72"},
      {U"\x1b[1;2A", "-72"},  // a shifted arrow is the arrow
      {U"\x1b[5~", "-73"},
      {U"\x1b[6~", "-81"},
      {U"\x1b[H\x1b[F\x1b[1~\x1b[4~", "-71 -79 -71 -79"},
      {U"\x1b[2~\x1b[3~", "-82 -83"},
      {U"\x1b[Z", "-15"},
      {U"\x1b[1;5D", "-115"},
      {U"\x1b[1;5C", "-116"},
      {U"\x1b[1;5H", "-119"},
      {U"\x1b[1;5F", "-117"},
      {U"\x1b[5;5~", "-132"},
      {U"\x1b[6;5~", "-118"},
      {U"\x1b[1;5A\x1b[1;5B", "-141 -145"},
      {U"\x1b[1;3D", "-155"},
      {U"\x1bOP\x1b[11~\x1b[[A", "-59 -59 -59"},
      {U"\x1b[21~\x1b[23~\x1b[24~", "-68 -133 -134"},
      {U"\x1b[1;2P\x1b[15;5~\x1b[24;3~", "-84 -98 -140"},
      {U"\x1bOd\x1b[5^\x1b[c", "-115 -132 -77"},  // rxvt
      {U"\x1bOM\x1bOp", "13 48"},                 // the keypad's Enter and 0
      {U"\x1b[<0;12;5M\x1b[200~\x1b[99~", ""},    // a mouse report, keys no PC had
      {U"\x1b[1;\r", "13"},                       // a sequence cut off
      {U"\x1b\u00e9", "27 130"},
  };
  for (const auto& c : cases) {
    std::string sent;
    // Esc and other unprintable characters become dots to keep a failure message readable: Esc [ A
    // is shown as .[A.
    for (char32_t ch : c.sent) sent += ch < 0x20 || ch > 0x7e ? "." : std::string(1, char(ch));
    EXPECT_EQ(KeysOf(c.sent), c.keys) << sent;
  }
}

TEST(TerminalKeys, AnEscWaitsForWhatFollowsUntilThePause) {
  KeySequences sequences;
  std::vector<Key> keys;
  sequences.Feed(27, keys);
  EXPECT_TRUE(sequences.Pending());
  EXPECT_TRUE(keys.empty());
  sequences.Feed('[', keys);
  sequences.Feed('6', keys);
  EXPECT_TRUE(sequences.Pending()) << "a sequence under way";
  // The tilde completes the sequence, so Page Down arrives without a pause.
  sequences.Feed('~', keys);
  EXPECT_FALSE(sequences.Pending());
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].scan, 81);
  sequences.Pause(keys);
  EXPECT_EQ(keys.size(), 1u) << "a pause with nothing pending gives nothing";
}

TEST(TerminalKeys, EveryModifiedKeyHasItsScanCode) {
  const struct {
    NamedKey key;
    int modifiers;
    uint8_t scan;
  } cases[] = {
      {NamedKey::Left, kCtrl, 115},   {NamedKey::Right, kCtrl, 116},
      {NamedKey::Home, kCtrl, 119},   {NamedKey::End, kCtrl, 117},
      {NamedKey::PageUp, kCtrl, 132}, {NamedKey::PageDown, kCtrl, 118},
      {NamedKey::F1, 0, 59},          {NamedKey::F12, 0, 134},
      {NamedKey::F1, kShift, 84},     {NamedKey::F1, kCtrl | kAlt, 94},
      {NamedKey::F1, kAlt, 104},      {NamedKey::BackTab, 0, 15},
  };
  for (const auto& c : cases) {
    const Key key = PcKeyFor(c.key, c.modifiers);
    // A character of 0 is what tells a reader to look at the scan code instead.
    EXPECT_EQ(key.character, 0);
    EXPECT_EQ(key.scan, c.scan) << static_cast<int>(c.key) << " " << c.modifiers;
  }
}

}  // namespace
}  // namespace jb::pc

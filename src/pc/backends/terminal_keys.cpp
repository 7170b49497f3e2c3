#include "pc/backends/terminal_keys.h"

#include <iterator>
#include <string_view>

#include "pc/machine/cp437.h"

namespace jb::pc {
namespace {

// Scan codes of each named key: alone (or shifted), with Shift, with Ctrl, with Alt.
struct ScanCodes {
  uint8_t plain, shift, ctrl, alt;
};
constexpr ScanCodes kScanCodes[] = {
    {72, 72, 141, 152},  // Up
    {80, 80, 145, 160},  // Down
    {75, 75, 115, 155},  // Left
    {77, 77, 116, 157},  // Right
    {71, 71, 119, 151},  // Home
    {79, 79, 117, 159},  // End
    {73, 73, 132, 153},  // Page Up
    {81, 81, 118, 161},  // Page Down
    {82, 82, 146, 162},  // Insert
    {83, 83, 147, 163},  // Delete
    // F1 to F12
    {59, 84, 94, 104},
    {60, 85, 95, 105},
    {61, 86, 96, 106},
    {62, 87, 97, 107},
    {63, 88, 98, 108},
    {64, 89, 99, 109},
    {65, 90, 100, 110},
    {66, 91, 101, 111},
    {67, 92, 102, 112},
    {68, 93, 103, 113},
    {133, 135, 137, 139},
    {134, 136, 138, 140},
    {15, 15, 148, 165},  // Shift-Tab (Ctrl-Tab, Alt-Tab)
};
static_assert(std::size(kScanCodes) == static_cast<size_t>(NamedKey::BackTab) + 1);

Key Extended(uint8_t scan) {
  return Key{0, scan};
}
std::optional<Key> Named(NamedKey key, int modifiers = 0) {
  return PcKeyFor(key, modifiers);
}
NamedKey Function(int n) {  // F1 to F12
  return static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + n - 1);
}

// What one step of decoding the characters after ESC gives.
struct Step {
  enum class Kind {
    More,    // the sequence goes on
    Done,    // it ended, with the key (or none, for a sequence that gives none)
    Escape,  // the ESC stood alone: ESC, and the last character is a key of its own
    Broken,  // a sequence cut off: no key, and the last character is a key of its own
  } kind;
  std::optional<Key> key;
};
constexpr Step kMore{Step::Kind::More, {}}, kNothing{Step::Kind::Done, {}},
    kBroken{Step::Kind::Broken, {}};
Step Done(std::optional<Key> key) {
  return {Step::Kind::Done, key};
}

// Sequences longer than this are given up: nothing a key sends is so long.
constexpr size_t kLongest = 24;

bool IsControl(char c) {
  return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

// The numbers of a CSI sequence's parameters ("1;5" gives 1 and 5); empty ones are 1.
std::vector<int> Parameters(std::string_view text) {
  std::vector<int> numbers{0};
  bool empty = true;
  for (char c : text) {
    if (c == ';') {
      if (empty) numbers.back() = 1;
      numbers.push_back(0);
      empty = true;
    } else if (c >= '0' && c <= '9' && numbers.back() < 10000) {
      numbers.back() = numbers.back() * 10 + (c - '0');
      empty = false;
    }
  }
  if (empty) numbers.back() = 1;
  return numbers;
}

// The key of ESC [ n ~ (and of rxvt's ESC [ n $, ^ and @).
std::optional<NamedKey> TildeKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return NamedKey::Home;
    case 2:
      return NamedKey::Insert;
    case 3:
      return NamedKey::Delete;
    case 4:
    case 8:
      return NamedKey::End;
    case 5:
      return NamedKey::PageUp;
    case 6:
      return NamedKey::PageDown;
    default:
      break;
  }
  if (n >= 11 && n <= 15) return Function(n - 10);
  if (n >= 17 && n <= 21) return Function(n - 11);
  if (n == 23 || n == 24) return Function(n - 12);
  return std::nullopt;
}

// The key of a final letter of CSI or SS3 that stands for one: arrows, Home, End, F1-F4.
std::optional<NamedKey> LetterKey(char final) {
  switch (final) {
    case 'A':
      return NamedKey::Up;
    case 'B':
      return NamedKey::Down;
    case 'C':
      return NamedKey::Right;
    case 'D':
      return NamedKey::Left;
    case 'H':
      return NamedKey::Home;
    case 'F':
      return NamedKey::End;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return Function(final - 'P' + 1);
    default:
      return std::nullopt;
  }
}

// rxvt's arrows in lower case: shifted after CSI, with Ctrl after SS3.
std::optional<NamedKey> LowerArrow(char final) {
  if (final < 'a' || final > 'd') return std::nullopt;
  return LetterKey(static_cast<char>(final - 'a' + 'A'));
}

// ESC [ and what follows it.
Step Csi(std::string_view body) {
  if (body.empty()) return kMore;
  if (body[0] == '[') {  // the Linux console's F1 to F5: ESC [ [ A to E
    if (body.size() < 2) return kMore;
    if (IsControl(body[1])) return kBroken;
    return body[1] >= 'A' && body[1] <= 'E' ? Done(Named(Function(body[1] - 'A' + 1))) : kNothing;
  }
  const char final = body.back();
  if (IsControl(final)) return kBroken;
  // Parameters and intermediates go on; rxvt's '$' ends its Shift sequences.
  if ((final >= 0x20 && final <= 0x3F && final != '$') || body.size() > kLongest) {
    return body.size() > kLongest ? kNothing : kMore;
  }
  const std::string_view text = body.substr(0, body.size() - 1);
  // Private sequences (mouse reports, answers to queries) are no keys.
  if (!text.empty() && (text[0] == '<' || text[0] == '=' || text[0] == '>' || text[0] == '?')) {
    return kNothing;
  }
  const std::vector<int> numbers = Parameters(text);
  const int modifiers = numbers.size() > 1 && numbers[1] > 1 ? (numbers[1] - 1) & 7 : 0;
  switch (final) {
    case '~':
    case '$':
    case '^':
    case '@': {
      const int rxvt = final == '$'   ? kShift
                       : final == '^' ? kCtrl
                       : final == '@' ? kCtrl | kShift
                                      : 0;
      const std::optional<NamedKey> key = TildeKey(numbers[0]);
      return key ? Done(Named(*key, modifiers | rxvt)) : kNothing;
    }
    case 'Z':
      return Done(Named(NamedKey::BackTab, modifiers));
    default:
      break;
  }
  if (const auto key = LetterKey(final)) return Done(Named(*key, modifiers));
  if (const auto key = LowerArrow(final)) return Done(Named(*key, kShift));
  return kNothing;
}

// ESC O and what follows it; a digit before the letter is a modifier, as old xterms send.
Step Ss3(std::string_view body) {
  if (body.empty()) return kMore;
  int modifiers = 0;
  if (body[0] >= '2' && body[0] <= '8') {
    if (body.size() < 2) return kMore;
    modifiers = body[0] - '1';
    body.remove_prefix(1);
  }
  const char final = body[0];
  if (IsControl(final)) return kBroken;
  if (const auto key = LetterKey(final)) return Done(Named(*key, modifiers));
  if (const auto key = LowerArrow(final)) return Done(Named(*key, kCtrl));
  // The keypad in application mode sends what its keys are.
  if (final == 'M') return Done(Key{13, 0});
  if (final == 'X') return Done(Key{'=', 0});
  constexpr std::string_view kKeypad = "*+,-./0123456789";  // j to y
  if (final >= 'j' && final <= 'y') return Done(Key{static_cast<uint8_t>(kKeypad[final - 'j']), 0});
  return kNothing;
}

Step Decode(std::string_view after) {
  switch (after[0]) {
    case '[':
      return Csi(after.substr(1));
    case 'O':
      return Ss3(after.substr(1));
    default: {
      const std::optional<Key> alt = AltKeyFor(static_cast<unsigned char>(after[0]));
      return alt ? Done(alt) : Step{Step::Kind::Escape, {}};
    }
  }
}

}  // namespace

Key PcKeyFor(NamedKey key, int modifiers) {
  const ScanCodes& codes = kScanCodes[static_cast<size_t>(key)];
  if ((modifiers & kCtrl) != 0) return Extended(codes.ctrl);
  if ((modifiers & kAlt) != 0) return Extended(codes.alt);
  if ((modifiers & kShift) != 0) return Extended(codes.shift);
  return Extended(codes.plain);
}

std::optional<Key> AltKeyFor(char32_t character) {
  switch (character) {
    case ' ':
      return Key{' ', 0};
    case 8:
    case 0x7F:
      return Extended(14);
    case '\t':
      return Extended(165);
    case '\r':
    case '\n':
      return Extended(28);
    default:
      break;
  }
  if (character < 0x20 || character > 0x7E) return std::nullopt;
  auto c = static_cast<char>(character);
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // Shifted punctuation is its key's (a US keyboard's).
  constexpr std::string_view kShifted = "!@#$%^&*()_+{}:\"~|<>?",
                             kUnshifted = "1234567890-=[];'`\\,./";
  if (const size_t at = kShifted.find(c); at != std::string_view::npos) c = kUnshifted[at];
  if (c >= '1' && c <= '9') return Extended(static_cast<uint8_t>(120 + (c - '1')));
  if (c == '0') return Extended(129);
  if (c == '-') return Extended(130);
  if (c == '=') return Extended(131);
  // The keys of the PC keyboard's letter rows, each row from its first scan code.
  constexpr struct {
    std::string_view keys;
    uint8_t first;
  } kRows[] = {{"qwertyuiop[]", 16}, {"asdfghjkl;'`", 30}, {"\\zxcvbnm,./", 43}};
  for (const auto& row : kRows) {
    if (const size_t at = row.keys.find(c); at != std::string_view::npos) {
      return Extended(static_cast<uint8_t>(row.first + at));
    }
  }
  return std::nullopt;
}

std::optional<Key> TypedKey(char32_t character) {
  if (character == '\r' || character == '\n') return Key{13, 0};
  if (character == 0x7F) return Key{8, 0};
  const int code = UnicodeToCp437(character);
  if (code < 0) return std::nullopt;
  return Key{static_cast<uint8_t>(code), 0};
}

void KeySequences::Feed(char32_t character, std::vector<Key>& keys) {
  if (!escaped_) {
    if (character == 27) {
      escaped_ = true;
      after_.clear();
    } else if (const std::optional<Key> key = TypedKey(character)) {
      keys.push_back(*key);
    }
    return;
  }
  Step step{after_.empty() ? Step::Kind::Escape : Step::Kind::Broken, {}};
  if (character < 0x80) step = Decode(after_ + static_cast<char>(character));
  switch (step.kind) {
    case Step::Kind::More:
      after_ += static_cast<char>(character);
      return;
    case Step::Kind::Done:
      escaped_ = false;
      if (step.key) keys.push_back(*step.key);
      return;
    case Step::Kind::Escape:
      escaped_ = false;
      keys.push_back(Key{27, 0});
      Feed(character, keys);
      return;
    case Step::Kind::Broken:
      escaped_ = false;
      Feed(character, keys);
      return;
  }
}

void KeySequences::Pause(std::vector<Key>& keys) {
  if (!escaped_) return;
  escaped_ = false;
  // What could have begun a sequence is Alt with its character.
  if (after_.empty()) {
    keys.push_back(Key{27, 0});
  } else if (after_.size() == 1) {
    if (const std::optional<Key> alt = AltKeyFor(static_cast<unsigned char>(after_[0]))) {
      keys.push_back(*alt);
    }
  }
}

}  // namespace jb::pc

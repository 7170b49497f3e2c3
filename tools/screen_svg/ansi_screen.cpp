/*
 * Turns the bytes of a terminal's screen into a grid of cells in one pass. ReadAnsiScreen walks
 * the text with a pen and a position: escape sequences go through ApplySgr and change the pen,
 * line ends move the position, and the rest goes through DecodeUtf8, whose code point CellOf joins
 * with the pen into a cell. The pen is not reset at a line end, so looks carry over to the next
 * row. The first thing that is not understood ends the reading with an error.
 */
#include "screen_svg/ansi_screen.h"

#include <vector>

namespace jb::pictures {
namespace {

// What the SGR sequences so far have set.
struct Pen {
  int fg = -1;  // a terminal colour 0-15, -1 its default
  int bg = -1;
  bool bold = false;
  bool underline = false;
  bool blink = false;
  bool reverse = false;
  bool hidden = false;
};

// Terminals number the colours red first, the PC blue first.
uint8_t PcColour(int terminal_colour) {
  // Bits 0 and 2 change places, while green (bit 1) and brightness (bit 3) stay: terminal 3,
  // yellow, becomes 4 + 2 = 6, the PC's brown.
  const int c = terminal_colour;
  return static_cast<uint8_t>((c & 8) | ((c & 1) << 2) | (c & 2) | ((c & 4) >> 2));
}

Cell CellOf(const Pen& pen, char32_t glyph) {
  int fg = pen.fg < 0 ? 7 : pen.fg;
  int bg = pen.bg < 0 ? 0 : pen.bg;
  // Bold has to come before the swap, since it brightens the text's colour even when reverse then
  // makes that the background. Bold red is 1, then 9, which PcColour turns into 12.
  if (pen.bold && fg < 8) fg += 8;
  if (pen.reverse) std::swap(fg, bg);
  Cell cell;
  cell.glyph = glyph;
  cell.fg = PcColour(fg);
  cell.bg = PcColour(bg);
  cell.underline = pen.underline;
  cell.blink = pen.blink;
  cell.hidden = pen.hidden;
  return cell;
}

// One SGR sequence's numbers applied to the pen; false for one it does not know.
bool ApplySgr(const std::vector<int>& numbers, Pen& pen) {
  for (size_t i = 0; i < numbers.size(); ++i) {
    const int n = numbers[i];
    if (n == 38 || n == 48) {
      // An indexed colour, of the sixteen alone: the programs use no other.
      if (i + 2 >= numbers.size() || numbers[i + 1] != 5 || numbers[i + 2] > 15) return false;
      (n == 38 ? pen.fg : pen.bg) = numbers[i + 2];
      // With the loop's own step this passes the 5 and the index, which would otherwise be read as
      // looks of their own, the 5 as blink.
      i += 2;
    } else if (n == 0) {
      pen = Pen{};
    } else if (n == 1) {
      pen.bold = true;
    } else if (n == 4) {
      pen.underline = true;
    } else if (n == 5) {
      pen.blink = true;
    } else if (n == 7) {
      pen.reverse = true;
    } else if (n == 8) {
      pen.hidden = true;
    } else if (n == 22) {
      pen.bold = false;
    } else if (n == 24) {
      pen.underline = false;
    } else if (n == 25) {
      pen.blink = false;
    } else if (n == 27) {
      pen.reverse = false;
    } else if (n == 28) {
      pen.hidden = false;
    } else if (n >= 30 && n <= 37) {
      pen.fg = n - 30;
    } else if (n == 39) {
      pen.fg = -1;
    } else if (n >= 40 && n <= 47) {
      pen.bg = n - 40;
    } else if (n == 49) {
      pen.bg = -1;
    } else if (n >= 90 && n <= 97) {
      pen.fg = n - 90 + 8;
    } else if (n >= 100 && n <= 107) {
      pen.bg = n - 100 + 8;
    } else {
      return false;
    }
  }
  return true;
}

// The code point of the UTF-8 sequence at `at`, which moves past it; false for bytes
// that are not UTF-8 (overlong forms and surrogates included).
bool DecodeUtf8(std::string_view text, size_t& at, char32_t& c) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char first = byte(at);
  int length = 0;
  char32_t least = 0;
  if (first < 0x80) {
    c = first;
    ++at;
    return true;
  } else if ((first & 0xE0) == 0xC0) {
    length = 2, c = first & 0x1F, least = 0x80;
  } else if ((first & 0xF0) == 0xE0) {
    length = 3, c = first & 0x0F, least = 0x800;
  } else if ((first & 0xF8) == 0xF0) {
    length = 4, c = first & 0x07, least = 0x10000;
  } else {
    return false;
  }
  if (at + length > text.size()) return false;
  for (int i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return false;
    c = (c << 6) | (byte(at + i) & 0x3F);
  }
  // `least` turns down overlong forms: C1 81 would give 0x41, which fits in one byte. On every
  // failure `at` is still where it was.
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  at += length;
  return true;
}

}  // namespace

std::optional<Screen> ReadAnsiScreen(std::string_view text, std::string& error) {
  // Cells the text does not reach keep their defaults, so short or absent rows come out blank.
  Screen screen;
  Pen pen;
  int row = 0, column = 0;
  const auto fail = [&](const std::string& what) {
    error =
        "row " + std::to_string(row + 1) + ", column " + std::to_string(column + 1) + ": " + what;
    return std::nullopt;
  };
  size_t at = 0;
  while (at < text.size()) {
    const char byte = text[at];
    if (byte == '\x1b') {
      if (text.substr(at, 3) == "\x1b(B") {  // the ASCII set, which sgr0 names
        at += 3;
        continue;
      }
      if (text.substr(at, 2) != "\x1b[") return fail("an escape sequence other than SGR");
      size_t end = at + 2;
      // Starts with one 0, so that a sequence without numbers is a reset; an empty place between
      // semicolons counts as 0 too.
      std::vector<int> numbers = {0};
      while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == ';')) {
        if (text[end] == ';') {
          numbers.push_back(0);
        } else if (numbers.back() < 1000) {
          // Once the number has reached 1000 further digits are dropped, so it stays under 10000
          // and cannot overflow, yet is still too large for ApplySgr to know.
          numbers.back() = numbers.back() * 10 + (text[end] - '0');
        }
        ++end;
      }
      if (end >= text.size() || text[end] != 'm') {
        return fail("an escape sequence other than SGR");
      }
      if (!ApplySgr(numbers, pen)) {
        return fail("an SGR sequence of looks the programs do not use: " +
                    std::string(text.substr(at + 1, end - at)));
      }
      at = end + 1;
      continue;
    }
    if (byte == '\n') {
      // The row may pass the last one here: only a character drawn there fails, so a line end
      // after row 25 is accepted.
      ++row;
      column = 0;
      ++at;
      continue;
    }
    if (byte == '\r') {  // a terminal's line end
      column = 0;
      ++at;
      continue;
    }
    char32_t c = 0;
    if (!DecodeUtf8(text, at, c)) return fail("bytes that are not UTF-8");
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return fail("a control character");
    if (c == 0xFFFE || c == 0xFFFF) return fail("a code point that is no character");
    if (row >= kRows) return fail("more than 25 rows");
    if (column >= kColumns) return fail("a row of more than 80 columns");
    screen[row][column] = CellOf(pen, c);
    ++column;
  }
  return screen;
}

}  // namespace jb::pictures

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace jb::pictures {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;

// A cell as a terminal showed it, its colours the PC's: 0 black, 1 blue, 2 green, 3 cyan,
// 4 red, 5 magenta, 6 brown, 7 grey, and 8 to 15 their bright ones.
struct Cell {
  char32_t glyph = U' ';
  uint8_t fg = 7;
  uint8_t bg = 0;
  bool underline = false;
  bool blink = false;
  bool hidden = false;  // only its background shows
};

using Screen = std::array<std::array<Cell, kColumns>, kRows>;

// The 80 x 25 screen that a terminal's text of it draws: UTF-8 rows with the colours and
// looks of SGR sequences, as tmux's capture-pane -e gives a pane, or as joinbase and
// kvarscreen print their last screen on leaving. Bold makes a colour of the first eight
// bright, as the programs send the PC's bright colours to a terminal of eight. What the
// text holds beyond that (another escape sequence, a control character, a row too long,
// bytes that are not UTF-8) is not guessed at: the error says where it stands.
std::optional<Screen> ReadAnsiScreen(std::string_view text, std::string& error);

}  // namespace jb::pictures

#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace jb::pc {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;

struct Cell {
  uint8_t character = ' ';
  uint8_t attribute = 0x07;
  bool operator==(const Cell&) const = default;
};

// The adapter's text memory and its hardware cursor. Rows and columns count from 1, as
// the console does. Whoever writes bumps the version, so displays can tell what is stale.
class TextBuffer {
 public:
  Cell& At(int row, int column) { return cells_[Index(row, column)]; }
  const Cell& At(int row, int column) const { return cells_[Index(row, column)]; }

  // One row's characters, 80 bytes of code page 437.
  std::string RowText(int row) const {
    std::string text(kColumns, ' ');
    for (int c = 1; c <= kColumns; ++c) text[static_cast<size_t>(c - 1)] = At(row, c).character;
    return text;
  }

  int cursor_row = 1;
  int cursor_column = 1;
  bool cursor_shown = true;
  uint64_t version = 0;

 private:
  static size_t Index(int row, int column) {
    return static_cast<size_t>((row - 1) * kColumns + (column - 1));
  }
  std::array<Cell, kRows * kColumns> cells_{};
};

}  // namespace jb::pc

#include "pc/machine/text_buffer.h"

#include <algorithm>

namespace jb::pc {

std::string CellGrid::RowText(int row) const {
  std::string text(kColumns, ' ');
  for (int c = 1; c <= kColumns; ++c) text[static_cast<size_t>(c - 1)] = At(row, c).character;
  return text;
}

void TextBuffer::Set(int row, int column, Cell cell) {
  if (!CellGrid::OnScreen(row, column)) return;
  cells_.Writable(row, column) = cell;
  Changed();
}

void TextBuffer::Write(int row, int column, std::string_view characters, uint8_t attribute) {
  if (row < 1 || row > kRows || characters.empty()) return;
  // Columns as 64-bit numbers: a column near the int limit plus a long text stays exact.
  const int64_t first = std::max<int64_t>(column, 1);
  const int64_t last =
      std::min<int64_t>(int64_t{column} + int64_t(characters.size()) - 1, kColumns);
  if (first > last) return;
  Cell* cell = &cells_.Writable(row, static_cast<int>(first));
  for (int64_t c = first; c <= last; ++c) {
    *cell++ = {static_cast<uint8_t>(characters[static_cast<size_t>(c - column)]), attribute};
  }
  Changed();
}

void TextBuffer::Fill(int top, int left, int bottom, int right, Cell cell) {
  top = std::max(top, 1);
  left = std::max(left, 1);
  bottom = std::min(bottom, kRows);
  right = std::min(right, kColumns);
  if (top > bottom || left > right) return;
  for (int row = top; row <= bottom; ++row) {
    std::fill(&cells_.Writable(row, left), &cells_.Writable(row, right) + 1, cell);
  }
  Changed();
}

void TextBuffer::ScrollUp(int top, int bottom, Cell blank) {
  top = std::max(top, 1);
  bottom = std::min(bottom, kRows);
  if (top > bottom) return;
  if (top < bottom) {
    std::copy(&cells_.Writable(top + 1, 1), &cells_.Writable(bottom, kColumns) + 1,
              &cells_.Writable(top, 1));
  }
  std::fill(&cells_.Writable(bottom, 1), &cells_.Writable(bottom, kColumns) + 1, blank);
  Changed();
}

void TextBuffer::SetCursor(int row, int column) {
  if (row == cursor_row_ && column == cursor_column_) return;
  cursor_row_ = row;
  cursor_column_ = column;
  Changed();
}

void TextBuffer::ShowCursor(bool shown) {
  if (shown == cursor_shown_) return;
  cursor_shown_ = shown;
  Changed();
}

}  // namespace jb::pc

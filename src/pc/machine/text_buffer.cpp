#include "pc/machine/text_buffer.h"

#include <algorithm>

namespace jb::pc {

std::string CellGrid::RowText(int row) const {
  std::string text(kColumns, ' ');
  for (int c = 1; c <= kColumns; ++c) text[static_cast<size_t>(c - 1)] = At(row, c).character;
  return text;
}

void TextBuffer::Set(int row, int column, Cell cell) {
  if (!CellGrid::OnScreen(row, column) || cells_.At(row, column) == cell) return;
  cells_.Writable(row, column) = cell;
  CellsChanged(row, row);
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
  CellsChanged(top, bottom);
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
  CellsChanged(top, bottom);
}

void TextBuffer::ShowCursor(bool shown) {
  if (shown == cursor_shown_) return;
  cursor_shown_ = shown;
  Changed();
}

}  // namespace jb::pc

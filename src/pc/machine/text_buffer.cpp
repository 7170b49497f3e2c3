/*
 * Changes the 25 by 80 text screen and records that it changed. Writers clip to the screen first,
 * because the cell index is unchecked, then alter cells, and only then report the change. That
 * order matters: the report may call the watcher at once, and it reads this same buffer.
 */
#include "pc/machine/text_buffer.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace jb::pc {

std::string CellGrid::RowText(int row) const {
  std::string text(kColumns, ' ');
  for (int c = 1; c <= kColumns; ++c) text[static_cast<size_t>(c - 1)] = At(row, c).character;
  return text;
}

bool TextBuffer::StoreCells(Cell* to, const uint8_t* from, size_t count, uint8_t attribute) {
  size_t at = 0;
#if defined(__SSE2__)
  // Eight cells at a time: the characters spread to cells with the attribute between,
  // compared with what stands there, and from the first that differs on, written.
  const __m128i attributes = _mm_set1_epi8(static_cast<char>(attribute));
  const auto cells_at = [&](size_t i) {
    int64_t eight = 0;
    std::memcpy(&eight, from + i, sizeof eight);
    return _mm_unpacklo_epi8(_mm_cvtsi64_si128(eight), attributes);
  };
  const auto standing = [&](size_t i) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + i));
  };
  // The mask has one bit per byte, two per cell, so 0xFFFF means all eight cells already match.
  while (at + 8 <= count &&
         _mm_movemask_epi8(_mm_cmpeq_epi8(cells_at(at), standing(at))) == 0xFFFF) {
    at += 8;
  }
#endif
  while (at < count && to[at] == Cell{from[at], attribute}) ++at;
  if (at == count) return false;
#if defined(__SSE2__)
  // With 20 cells and the first difference at index 10, this writes 10 to 17 and the loop below
  // writes 18 and 19.
  for (; at + 8 <= count; at += 8) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), cells_at(at));
  }
#endif
  for (; at < count; ++at) to[at] = {from[at], attribute};
  return true;
}

void TextBuffer::Set(int row, int column, Cell cell) {
  // The bounds test must come first, since At does not check its index.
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
    // Adding 1 to the pointer, not the column, gives the end of the range; row 25, column 80 is
    // the last cell.
    std::fill(&cells_.Writable(row, left), &cells_.Writable(row, right) + 1, cell);
  }
  CellsChanged(top, bottom);
}

void TextBuffer::ScrollUp(int top, int bottom, Cell blank) {
  top = std::max(top, 1);
  bottom = std::min(bottom, kRows);
  if (top > bottom) return;
  // A single row has nothing to move up, and for row 25 the source would lie past the array.
  // Copying forward is sound on overlapping rows because the destination comes first.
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
  // No cell changed, so the version grows but the row versions stay.
  Changed();
}

}  // namespace jb::pc

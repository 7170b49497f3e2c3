#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "pc/api.h"

namespace jb::pc {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;

struct Cell {
  uint8_t character = ' ';
  uint8_t attribute = 0x07;
  bool operator==(const Cell&) const = default;
};
static_assert(sizeof(Cell) == 2, "cells lie in text memory as its two bytes");

// 25 rows of 80 cells, a plain value a display can keep to know what it shows. Rows and
// columns count from 1.
class JB_API CellGrid {
 public:
  const Cell& At(int row, int column) const { return cells_[Index(row, column)]; }
  // One row's characters, 80 bytes of code page 437.
  std::string RowText(int row) const;
  bool operator==(const CellGrid&) const = default;

  static bool OnScreen(int row, int column) {
    return row >= 1 && row <= kRows && column >= 1 && column <= kColumns;
  }

 private:
  friend class TextBuffer;
  Cell& Writable(int row, int column) { return cells_[Index(row, column)]; }
  static size_t Index(int row, int column) {
    return static_cast<size_t>((row - 1) * kColumns + (column - 1));
  }
  std::array<Cell, kRows * kColumns> cells_{};
};

class TextBuffer;

// Told of changes to text memory, so a display can follow at its own pace: of each
// change while `wants_change` is raised. A watcher that follows time lowers it when it
// has had its notice and raises it (from any thread) when the next is due, so a change
// costs text memory a look at a flag. Raised from the start: a watcher that does nothing
// about it hears of every change.
class JB_API ScreenWatcher {
 public:
  virtual ~ScreenWatcher() = default;
  virtual void ScreenChanged(const TextBuffer& screen) = 0;
  std::atomic<bool> wants_change{true};
};

// The adapter's text memory and its hardware cursor, reached only through the functions
// below. Every change counts in the version (a cell written as it stands is none), so a display can
// always tell what is stale, and is told to the watcher when it wants to hear (a look at one flag,
// cheap for a merge that writes a million records). Cells outside the screen do not exist: what
// would fall there is dropped. The cursor may be placed anywhere, as the BIOS lets a program place
// it; off the screen it shows nowhere.
class JB_API TextBuffer {
 public:
  explicit TextBuffer(ScreenWatcher* watcher = nullptr) : watcher_(watcher) {}
  // A copy is a picture of the screen as it stood: it tells no watcher of its changes.
  TextBuffer(const TextBuffer& other)
      : watcher_(nullptr),
        cells_(other.cells_),
        cursor_row_(other.cursor_row_),
        cursor_column_(other.cursor_column_),
        cursor_shown_(other.cursor_shown_),
        version_(other.version_),
        row_versions_(other.row_versions_) {}
  TextBuffer& operator=(const TextBuffer&) = delete;

  const CellGrid& Cells() const { return cells_; }
  const Cell& At(int row, int column) const { return cells_.At(row, column); }
  std::string RowText(int row) const { return cells_.RowText(row); }
  int CursorRow() const { return cursor_row_; }
  int CursorColumn() const { return cursor_column_; }
  bool CursorShown() const { return cursor_shown_; }
  // Grows with every change of a cell or of the cursor.
  uint64_t Version() const { return version_; }
  // The version at which a cell of a row (1 to 25) last changed.
  uint64_t RowVersion(int row) const { return row_versions_[static_cast<size_t>(row - 1)]; }

  void Set(int row, int column, Cell cell);
  // Characters on one row from a column on, all in one attribute; cut at the row's ends.
  void Write(int row, int column, std::string_view characters, uint8_t attribute) {
    if (Store(row, column, characters, attribute)) CellsChanged(row, row);
  }
  // The rectangle from (top, left) to (bottom, right), both included.
  void Fill(int top, int left, int bottom, int right, Cell cell);
  // Rows top to bottom move up by one; the bottom row becomes blank cells.
  void ScrollUp(int top, int bottom, Cell blank);
  void SetCursor(int row, int column) {
    if (row == cursor_row_ && column == cursor_column_) return;
    cursor_row_ = row;
    cursor_column_ = column;
    Changed();
  }
  void ShowCursor(bool shown);

 private:
  // Whether any cell changed: only those that did are written, so a writer that writes
  // the same text over and over (a record's row, a bar) costs a look at each cell. In
  // 64 bits: a column near the int limit plus a long text stays exact.
  bool Store(int row, int column, std::string_view characters, uint8_t attribute) {
    if (row < 1 || row > kRows || characters.empty()) return false;
    const int64_t first = std::max<int64_t>(column, 1);
    const int64_t last =
        std::min<int64_t>(int64_t{column} + static_cast<int64_t>(characters.size()) - 1, kColumns);
    if (first > last) return false;
    const auto* from = reinterpret_cast<const uint8_t*>(characters.data() + (first - column));
    Cell* to = &cells_.Writable(row, static_cast<int>(first));
    return StoreCells(to, from, static_cast<size_t>(last - first + 1), attribute);
  }
  // Whether any of count cells differs from the characters with the attribute; those from
  // the first that does on are written.
  static bool StoreCells(Cell* to, const uint8_t* from, size_t count, uint8_t attribute);

  void CellsChanged(int top, int bottom) {
    Changed();
    for (int row = top; row <= bottom; ++row)
      row_versions_[static_cast<size_t>(row - 1)] = version_;
  }
  void Changed() {
    ++version_;
    if (watcher_ != nullptr && watcher_->wants_change.load(std::memory_order_relaxed)) {
      watcher_->ScreenChanged(*this);
    }
  }

  ScreenWatcher* watcher_;
  CellGrid cells_;
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  bool cursor_shown_ = true;
  uint64_t version_ = 0;
  std::array<uint64_t, kRows> row_versions_{};
};

}  // namespace jb::pc

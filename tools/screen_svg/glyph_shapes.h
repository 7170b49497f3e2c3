#pragma once

#include <optional>
#include <vector>

namespace jb::pictures {

// A cell's size in the picture, in pixels: what the lines' places below are measured in.
inline constexpr int kCellWidth = 10;
inline constexpr int kCellHeight = 20;

// A rectangle of a cell, from its top left corner.
struct Piece {
  int x = 0, y = 0, width = 0, height = 0;
};

// A glyph drawn as rectangles in its foreground colour, at an opacity (the shades).
struct Shape {
  std::vector<Piece> pieces;
  double opacity = 1.0;
};

// The shape of a line, corner, block or shade of code page 437, which a font would draw
// with gaps or overlaps between cells; nothing for a glyph drawn as text. Each line
// reaches the cell's edge where it goes on into the next cell, single lines on the cell's
// middle and double lines 3 pixels either side of it, so frames join whatever the font.
std::optional<Shape> ShapeOf(char32_t glyph);

}  // namespace jb::pictures

#include "screen_svg/glyph_shapes.h"

#include <algorithm>

namespace jb::pictures {
namespace {

constexpr int kMiddleX = kCellWidth / 2;
constexpr int kMiddleY = kCellHeight / 2;
constexpr int kHalfLine = 1;  // a line is twice this thick
constexpr int kApart = 3;     // a double line's lines from the middle

// The lines of a box-drawing glyph going out of the cell: 0 none, 1 single, 2 double.
struct Arms {
  char32_t glyph;
  int up, right, down, left;
};

constexpr Arms kBoxGlyphs[] = {
    {U'─', 0, 1, 0, 1}, {U'│', 1, 0, 1, 0}, {U'┌', 0, 1, 1, 0}, {U'┐', 0, 0, 1, 1},
    {U'└', 1, 1, 0, 0}, {U'┘', 1, 0, 0, 1}, {U'├', 1, 1, 1, 0}, {U'┤', 1, 0, 1, 1},
    {U'┬', 0, 1, 1, 1}, {U'┴', 1, 1, 0, 1}, {U'┼', 1, 1, 1, 1}, {U'═', 0, 2, 0, 2},
    {U'║', 2, 0, 2, 0}, {U'╒', 0, 2, 1, 0}, {U'╓', 0, 1, 2, 0}, {U'╔', 0, 2, 2, 0},
    {U'╕', 0, 0, 1, 2}, {U'╖', 0, 0, 2, 1}, {U'╗', 0, 0, 2, 2}, {U'╘', 1, 2, 0, 0},
    {U'╙', 2, 1, 0, 0}, {U'╚', 2, 2, 0, 0}, {U'╛', 1, 0, 0, 2}, {U'╜', 2, 0, 0, 1},
    {U'╝', 2, 0, 0, 2}, {U'╞', 1, 2, 1, 0}, {U'╟', 2, 1, 2, 0}, {U'╠', 2, 2, 2, 0},
    {U'╡', 1, 0, 1, 2}, {U'╢', 2, 0, 2, 1}, {U'╣', 2, 0, 2, 2}, {U'╤', 0, 2, 1, 2},
    {U'╥', 0, 1, 2, 1}, {U'╦', 0, 2, 2, 2}, {U'╧', 1, 2, 0, 2}, {U'╨', 2, 1, 0, 1},
    {U'╩', 2, 2, 0, 2}, {U'╪', 1, 2, 1, 2}, {U'╫', 2, 1, 2, 1}, {U'╬', 2, 2, 2, 2},
};

// One way of a glyph's lines (across, or down), as running from the cell's near edge
// (left, top) to its far edge, and the lines that cross their way.
struct Way {
  bool near, far;      // the lines go out at that edge
  int weight;          // 1 single, 2 double
  bool cross_before;   // the crossing lines go out on the first side (above, left)
  bool cross_after;    //   ... and on the second
  int cross_weight;    // 0 none, 1 single, 2 double
  int middle, length;  // along the lines
  int middle_across;
};

// The line at `offset` across from the middle, from edge to edge or to where it meets
// the crossing lines, each end drawn on by half a line so that corners close. `crossed`:
// the crossing lines go out on this line's side, so a double one breaks it there.
void AddLine(const Way& w, int offset, bool crossed, bool horizontal, std::vector<Piece>& out) {
  const int m = w.middle;
  int first_stop = m, last_stop = m;  // where the line ends when it does not go out
  if (w.cross_weight == 2 && w.weight == 1) {
    // A single line stops at the near line of a double pair that runs on both ways (a
    // tee), and at the far one of a pair that turns (a corner).
    const bool tee = w.cross_before && w.cross_after;
    first_stop = tee ? m + kApart : m - kApart;
    last_stop = tee ? m - kApart : m + kApart;
  } else if (w.cross_weight == 2) {
    // Double meets double: the line on the side the pair goes out stops at its near line,
    // the other runs on to its far one.
    first_stop = crossed ? m + kApart : m - kApart;
    last_stop = crossed ? m - kApart : m + kApart;
  }
  const auto piece = [&](int from, int to) {
    const int at = w.middle_across + offset - kHalfLine;
    out.push_back(horizontal ? Piece{from, at, to - from, 2 * kHalfLine}
                             : Piece{at, from, 2 * kHalfLine, to - from});
  };
  if (w.near && w.far && crossed && w.cross_weight == 2 && w.weight == 2) {
    piece(0, m - kApart + kHalfLine);
    piece(m + kApart - kHalfLine, w.length);
    return;
  }
  piece(w.near ? 0 : first_stop - kHalfLine, w.far ? w.length : last_stop + kHalfLine);
}

void AddLines(const Way& w, bool horizontal, std::vector<Piece>& out) {
  if (!w.near && !w.far) return;
  if (w.weight == 1) {
    AddLine(w, 0, false, horizontal, out);
    return;
  }
  AddLine(w, -kApart, w.cross_before, horizontal, out);
  AddLine(w, kApart, w.cross_after, horizontal, out);
}

Shape BoxShape(const Arms& a) {
  Shape shape;
  const int across = std::max(a.left, a.right), down = std::max(a.up, a.down);
  AddLines({a.left != 0, a.right != 0, across, a.up != 0, a.down != 0, down, kMiddleX, kCellWidth,
            kMiddleY},
           true, shape.pieces);
  AddLines({a.up != 0, a.down != 0, down, a.left != 0, a.right != 0, across, kMiddleY, kCellHeight,
            kMiddleX},
           false, shape.pieces);
  return shape;
}

}  // namespace

std::optional<Shape> ShapeOf(char32_t glyph) {
  for (const Arms& arms : kBoxGlyphs) {
    if (arms.glyph == glyph) return BoxShape(arms);
  }
  constexpr int w = kCellWidth, h = kCellHeight;
  switch (glyph) {
    case U'█':
      return Shape{{{0, 0, w, h}}};
    case U'▀':
      return Shape{{{0, 0, w, h / 2}}};
    case U'▄':
      return Shape{{{0, h / 2, w, h - h / 2}}};
    case U'▌':
      return Shape{{{0, 0, w / 2, h}}};
    case U'▐':
      return Shape{{{w / 2, 0, w - w / 2, h}}};
    case U'■':
      return Shape{{{2, kMiddleY - 3, w - 4, 6}}};
    case U'░':
      return Shape{{{0, 0, w, h}}, 0.25};
    case U'▒':
      return Shape{{{0, 0, w, h}}, 0.5};
    case U'▓':
      return Shape{{{0, 0, w, h}}, 0.75};
    default:
      return std::nullopt;
  }
}

}  // namespace jb::pictures

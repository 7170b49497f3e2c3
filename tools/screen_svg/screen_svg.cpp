/*
 * Draws a grid of cells as SVG text in three layers: backgrounds, then shapes and underlines, then
 * characters. ScreenSvg collects a rectangle for each cell's background and for each piece of a
 * glyph that ShapeOf knows, and Merged joins those that meet, so that the picture stays small and
 * shows no seams. AppendRects writes them in groups of one fill and relies on the order Merged
 * leaves. What is neither blank nor a shape goes through AppendText, row by row, as runs of one
 * colour.
 */
#include "screen_svg/screen_svg.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include "pc/machine/cp437.h"
#include "screen_svg/glyph_shapes.h"

namespace jb::pictures {
namespace {

// The colours of a VGA in its text modes.
constexpr const char* kPalette[16] = {
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF"};
constexpr int kMargin = 12;  // the black edge of the screen around the cells
// 80 x 10 + 24 = 824 wide; the height is 25 x 20 + 24 = 524.
constexpr int kWidth = kColumns * kCellWidth + 2 * kMargin;
constexpr int kHeight = kRows * kCellHeight + 2 * kMargin;
// At this size the usual monospaced fonts (0.602 em wide) fill a cell: a viewer that places
// only a run's first character (librsvg) still keeps the columns.
constexpr const char* kFontSize = "16.61";
constexpr int kBaseline = 15;  // from a cell's top
constexpr const char* kFonts = "'DejaVu Sans Mono', Menlo, Consolas, 'Liberation Mono', monospace";

// A filled rectangle in pixels from the top left of the cells, not of the picture: the translate
// in ScreenSvg adds the margin. `colour` is an index into kPalette.
struct Rect {
  int colour = 0;
  int opacity = 100;  // percent
  int x = 0, y = 0, width = 0, height = 0;
};

// Rectangles of one fill that touch or overlap along a row become one, and then those
// that do so down a column: a frame's line is one rectangle, not eighty.
std::vector<Rect> Merged(std::vector<Rect> rects) {
  // Comparing each rectangle with just the last one kept is enough, because `order` sorts first by
  // all that must be equal and last by the place along the run.
  const auto merge = [&rects](auto order, auto continues, auto extend) {
    std::sort(rects.begin(), rects.end(), order);
    std::vector<Rect> out;
    for (const Rect& r : rects) {
      if (!out.empty() && continues(out.back(), r)) {
        extend(out.back(), r);
      } else {
        out.push_back(r);
      }
    }
    rects = std::move(out);
  };
  // Eighty backgrounds of one colour at x 0, 10, 20 and so on grow into one 800 wide. The max
  // keeps a rectangle from being shortened by one that lies inside it.
  merge(
      [](const Rect& a, const Rect& b) {
        return std::tie(a.colour, a.opacity, a.y, a.height, a.x) <
               std::tie(b.colour, b.opacity, b.y, b.height, b.x);
      },
      [](const Rect& a, const Rect& b) {
        return a.colour == b.colour && a.opacity == b.opacity && a.y == b.y &&
               a.height == b.height && b.x <= a.x + a.width;
      },
      [](Rect& a, const Rect& b) { a.width = std::max(a.x + a.width, b.x + b.width) - a.x; });
  // This comes after the rows, as it joins only equal x and width: 25 full rows of one colour
  // become one rectangle of 800 x 500. The result stays sorted by colour and opacity.
  merge(
      [](const Rect& a, const Rect& b) {
        return std::tie(a.colour, a.opacity, a.x, a.width, a.y) <
               std::tie(b.colour, b.opacity, b.x, b.width, b.y);
      },
      [](const Rect& a, const Rect& b) {
        return a.colour == b.colour && a.opacity == b.opacity && a.x == b.x && a.width == b.width &&
               b.y <= a.y + a.height;
      },
      [](Rect& a, const Rect& b) { a.height = std::max(a.y + a.height, b.y + b.height) - a.y; });
  return rects;
}

void AppendEscaped(std::string& out, char32_t c) {
  switch (c) {
    case U'&':
      out += "&amp;";
      break;
    case U'<':
      out += "&lt;";
      break;
    case U'>':
      out += "&gt;";
      break;
    case U'"':
      out += "&quot;";
      break;
    default:
      pc::AppendUtf8(out, c);
  }
}

// UTF-8 text for an attribute or an element.
std::string Escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    // Going byte by byte is enough: in UTF-8 the bytes of a longer sequence are all 0x80 or above,
    // so none can be taken for one of these four.
    if (c == '&' || c == '<' || c == '>' || c == '"') {
      AppendEscaped(out, static_cast<char32_t>(c));
    } else {
      out += c;
    }
  }
  return out;
}

// A cell whose glyph is text to draw: not blank, not hidden, not a shape.
bool ShowsText(const Cell& cell) {
  return !cell.hidden && cell.glyph != U' ' && cell.glyph != U'\u00A0' && !ShapeOf(cell.glyph);
}

// A hidden cell is blank whatever its glyph, so a run of text passes over it. A shape that shows
// is neither blank nor text, and ends the run.
bool Blank(const Cell& cell) {
  return cell.hidden || cell.glyph == U' ' || cell.glyph == U'\u00A0';
}

void AppendRects(std::string& out, const std::vector<Rect>& rects) {
  // Here -1 means that no group is open, so an empty list writes nothing.
  int colour = -1, opacity = -1;
  for (const Rect& r : rects) {
    if (r.colour != colour || r.opacity != opacity) {
      if (colour >= 0) out += "</g>\n";
      colour = r.colour;
      opacity = r.opacity;
      out += std::string("<g fill=\"") + kPalette[colour] + "\"";
      // The percent becomes two decimals: 25 gives 0.25, and 5 needs the added zero to give 0.05.
      if (opacity < 100) {
        out += std::string(" fill-opacity=\"0.") + (opacity < 10 ? "0" : "") +
               std::to_string(opacity) + "\"";
      }
      out += ">\n";
    }
    out += "<rect x=\"" + std::to_string(r.x) + "\" y=\"" + std::to_string(r.y) + "\" width=\"" +
           std::to_string(r.width) + "\" height=\"" + std::to_string(r.height) + "\"/>\n";
  }
  if (colour >= 0) out += "</g>\n";
}

// A row's text in runs of one colour, blanks within a run kept as spaces: each character
// placed at its cell.
void AppendText(std::string& out, const Screen& screen, int row) {
  const auto& cells = screen[static_cast<size_t>(row)];
  int column = 0;
  while (column < kColumns) {
    if (!ShowsText(cells[column])) {
      ++column;
      continue;
    }
    const uint8_t fg = cells[column].fg;
    // `end` looks ahead over blanks of any colour while `last` stays on the last cell with text,
    // so a run's trailing blanks are not written: "Hi" on an otherwise empty row gives x 0 and 10
    // alone.
    int end = column + 1, last = column;
    while (end < kColumns &&
           (Blank(cells[end]) || (ShowsText(cells[end]) && cells[end].fg == fg))) {
      if (!Blank(cells[end])) last = end;
      ++end;
    }
    std::string xs, text;
    bool spaced = false;
    for (int c = column; c <= last; ++c) {
      if (!xs.empty()) xs += ' ';
      xs += std::to_string(c * kCellWidth);
      if (Blank(cells[c])) {
        text += ' ';
        spaced = true;
      } else {
        AppendEscaped(text, cells[c].glyph);
      }
    }
    // Without preserve a viewer may fold spaces together, and the x places, one for each
    // character, would then fall to the wrong ones.
    out += "<text x=\"" + xs + "\" y=\"" + std::to_string(row * kCellHeight + kBaseline) +
           "\" fill=\"" + kPalette[fg] + "\"" + (spaced ? " xml:space=\"preserve\"" : "") + ">" +
           text + "</text>\n";
    column = last + 1;
  }
}

}  // namespace

std::string ScreenSvg(const Screen& screen, const std::string& title) {
  std::vector<Rect> backgrounds, shapes;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const Cell& cell = screen[static_cast<size_t>(row)][static_cast<size_t>(column)];
      const int x = column * kCellWidth, y = row * kCellHeight;
      // Added before the test for hidden, since such a cell still shows its background.
      backgrounds.push_back({cell.bg, 100, x, y, kCellWidth, kCellHeight});
      if (cell.hidden) continue;
      if (const auto shape = ShapeOf(cell.glyph)) {
        for (const Piece& p : shape->pieces) {
          shapes.push_back({cell.fg, static_cast<int>(shape->opacity * 100 + 0.5), x + p.x, y + p.y,
                            p.width, p.height});
        }
      }
      // Drawn on blank cells too, 17 pixels down and so 2 below the baseline; neighbours of one
      // colour merge into one line.
      if (cell.underline) shapes.push_back({cell.fg, 100, x, y + kCellHeight - 3, kCellWidth, 1});
    }
  }
  const std::string width = std::to_string(kWidth), height = std::to_string(kHeight);
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" +
                    height + "\" viewBox=\"0 0 " + width + " " + height +
                    "\" role=\"img\" aria-label=\"" + Escaped(title) + "\">\n";
  out += "<title>" + Escaped(title) + "</title>\n";
  // A stroke one pixel wide lies half on each side of its path, so the half-pixel inset makes it
  // cover whole pixels at the picture's edge.
  out += "<rect x=\"0.5\" y=\"0.5\" width=\"" + std::to_string(kWidth - 1) + "\" height=\"" +
         std::to_string(kHeight - 1) + "\" rx=\"6\" fill=\"#000000\" stroke=\"#808080\"/>\n";
  out += "<g transform=\"translate(" + std::to_string(kMargin) + " " + std::to_string(kMargin) +
         ")\">\n<g shape-rendering=\"crispEdges\">\n";
  // SVG paints in document order, so the backgrounds have to come first or they would cover the
  // shapes.
  AppendRects(out, Merged(backgrounds));
  AppendRects(out, Merged(shapes));
  out += std::string("</g>\n<g font-family=\"") + kFonts + "\" font-size=\"" + kFontSize + "\">\n";
  for (int row = 0; row < kRows; ++row) AppendText(out, screen, row);
  out += "</g>\n</g>\n</svg>\n";
  return out;
}

}  // namespace jb::pictures

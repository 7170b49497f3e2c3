/*
 * Draws frames, measures the pieces of a separated text and places a text within a field.
 * Coordinates are passed on as they come, since the console clips whatever lies off the screen.
 */
#include "screen/frame.h"

#include <algorithm>

namespace jb::screen {

void DrawFrame(Console& con, int16_t top, int16_t left, int16_t height, int16_t width,
               int16_t style) {
  std::string c;  // top-left, top-right, bottom-left, bottom-right, horizontal, vertical
  switch (style) {
    case 0:
      c = "      ";
      break;
    case 1:
      c = "\xDA\xBF\xC0\xD9\xC4\xB3";
      break;
    case 2:
      c = "\xC9\xBB\xC8\xBC\xCD\xBA";
      break;
    default:
      // Any other style repeats one character in all six places: 42 draws the whole frame in
      // asterisks.
      c = std::string(6, static_cast<char>(style));
      break;
  }
  // The two corners take up two columns, so width 10 leaves 8 between them. Below 2 the
  // subtraction would go negative and become a huge length.
  const std::string across = width >= 2 ? std::string(static_cast<size_t>(width - 2), c[4]) : "";
  int16_t row = top;
  con.MoveCursor(row, left);
  con.WriteText(std::string(1, c[0]) + across + c[1]);
  if (height >= 2) {
    // Top and bottom are drawn separately: height 5 gives three middle rows and puts the bottom at
    // top + 4.
    for (int i = 0; i < height - 2; ++i) {
      ++row;
      con.MoveCursor(row, left);
      con.WriteText(std::string(1, c[5]));
      if (width >= 2) con.MoveCursor(row, static_cast<int16_t>(left + width - 1));
      con.WriteText(std::string(1, c[5]));
    }
  }
  ++row;
  con.MoveCursor(row, left);
  con.WriteText(std::string(1, c[2]) + across + c[3]);
}

void MeasureLines(const std::string& text, const std::string& separator, int16_t& count,
                  int16_t& longest) {
  count = 0;
  longest = 0;
  if (text.empty() || separator.empty()) {
    if (!text.empty()) longest = static_cast<int16_t>(text.size());
    return;
  }
  size_t start = 0;
  for (size_t at = text.find(separator); at != std::string::npos;
       at = text.find(separator, start)) {
    ++count;
    longest = std::max(longest, static_cast<int16_t>(at - start));
    start = at + 1;
  }
  // The piece after the last separator is measured here. "ab||cde" with "|" has pieces of 2, 0 and
  // 3, so count is 2 and longest 3.
  longest = std::max(longest, static_cast<int16_t>(text.size() - start));
}

void PrintCentered(Console& con, const std::string& text, int16_t row, int16_t column,
                   int16_t width) {
  const auto n = static_cast<int>(text.size());
  if (n >= width) {
    con.MoveCursor(row, column);
    // A negative width is taken as 0, since as a size_t it would let the whole text through.
    con.WriteText(text.substr(0, static_cast<size_t>(width < 0 ? 0 : width)));
    return;
  }
  // A text of 6 in a width of 20 gets offset 7 - 1 = 6 and starts at column + 5. The lower limit
  // of 1 keeps a nearly full text from starting left of the field.
  int offset = (width - n) / 2 - 1;
  if (offset < 1) offset = 1;
  con.MoveCursor(row, static_cast<int16_t>(column + offset - 1));
  con.WriteText(text);
}

}  // namespace jb::screen

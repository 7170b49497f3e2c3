/*
 * Trims a row while it is still code page 437 bytes, then converts it; a blank row becomes empty.
 */
#include "pc/machine/screen_text.h"

#include "pc/machine/cp437.h"

namespace jb::pc {

std::string RowAsUtf8(const TextBuffer& screen, int row) {
  std::string text = screen.RowText(row);
  const size_t end = text.find_last_not_of(' ');
  text.erase(end == std::string::npos ? 0 : end + 1);
  return Cp437ToUtf8(text);
}

}  // namespace jb::pc

#pragma once

#include <cstddef>
#include <string>

namespace jb::test {

// Text cut or filled with blanks to a field's or a key's width, as the files hold it.
inline std::string Padded(const std::string& text, size_t width) {
  std::string s = text.substr(0, width);
  s.resize(width, ' ');
  return s;
}

}  // namespace jb::test

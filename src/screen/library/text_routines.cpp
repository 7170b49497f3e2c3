/*
 * Small string helpers that work on their arguments alone and keep no state.
 */
#include "screen/library/text_routines.h"

#include <algorithm>

namespace jb::library {

std::string TrimBlanks(const std::string& text) {
  static constexpr char kBlanks[] = {' ', '\0'};
  // The length is given because a plain C string would end at the NUL and leave only the blank in
  // the set.
  const std::string_view blanks(kBlanks, 2);
  const size_t begin = text.find_first_not_of(blanks);
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(blanks) - begin + 1);
}

void LastNonBlank(const std::string& text, int16_t& position) {
  const size_t looked_at = std::min<size_t>(text.size(), INT16_MAX);
  // An empty text is kept from computing 0 - 1, which would wrap; "ab" with two blanks after it
  // finds index 1 and gives 2.
  const size_t at = text.find_last_not_of(' ', looked_at == 0 ? 0 : looked_at - 1);
  position = looked_at == 0 || at == std::string::npos ? 0 : static_cast<int16_t>(at + 1);
}

void TranslateChars(std::string& text, const std::string& fromSet, const std::string& toSet) {
  // Each character is replaced once, so "ab" to "ba" swaps the two letters.
  for (char& c : text) {
    const size_t p = fromSet.find(c);
    if (p != std::string::npos && p < toSet.size()) c = toSet[p];
  }
}

}  // namespace jb::library

/*
 * Cuts a line into comma-separated fields by position. SplitFields calls NextField until it gives
 * 0 as the next position, and NextField uses SkipChar to find where a field's text begins.
 * Positions count from 1 throughout, which leaves 0 free to mean "none".
 */
#include "screen/library/field_splitting.h"

#include "screen/library/text_routines.h"

namespace jb::library {
namespace {

// Characters from..to of the line (from 1, both included); empty when to < from.
std::string Characters(const std::string& line, int from, int to) {
  if (to < from || from < 1 || static_cast<size_t>(from) > line.size()) return {};
  return line.substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from + 1));
}

// The position (from 1) of the next c at or after from, 0 when there is none.
int Find(const std::string& line, char c, int from) {
  const size_t at = line.find(c, static_cast<size_t>(from - 1));
  return at == std::string::npos ? 0 : static_cast<int>(at + 1);
}

}  // namespace

void SkipChar(const std::string& text, int16_t start, const std::string& character,
              int16_t& position) {
  position = 0;
  if (start <= 0) return;
  for (size_t p = static_cast<size_t>(start); p <= text.size() && p <= INT16_MAX; ++p) {
    if (text.compare(p - 1, 1, character) != 0) {
      position = static_cast<int16_t>(p);
      return;
    }
  }
}

// For the line a, "b,c",d the calls start at 1, 3 and 10 and give a, then b,c and then d. Blanks
// before a comma stay in an unquoted field.
void NextField(const std::string& line, int16_t position, std::string& field, int16_t& next) {
  field.clear();
  int16_t last = 0;
  LastNonBlank(line, last);
  int16_t p = position;
  if (position == 1 && last >= 4 && line.starts_with("** ")) p = 4;
  SkipChar(line, p, " ", p);
  next = 0;
  if (p == 0) return;
  int e = 0;
  if (line[static_cast<size_t>(p - 1)] == '"') {
    // Without a closing quote the rest of the line is the field and no other follows. With one,
    // whatever stands between it and the next comma is dropped.
    const int q = Find(line, '"', p + 1);
    if (q == 0) {
      field = Characters(line, p + 1, last);
    } else {
      field = Characters(line, p + 1, q - 1);
      e = Find(line, ',', q);
    }
  } else {
    e = Find(line, ',', p);
    field = Characters(line, p, e != 0 ? e - 1 : last);
  }
  // A comma that ends the line starts no further field: "a," gives one field, while "a,,b" gives
  // three.
  if (e > 0 && e < last) next = static_cast<int16_t>(e + 1);
}

void SplitFields(const std::string& line, std::vector<std::string>& fields, int16_t& count) {
  count = 0;
  int16_t position = 1;
  while (position > 0) {
    // The list must grow before its entry is passed by reference, and line must not itself be an
    // entry of fields.
    if (static_cast<size_t>(count) == fields.size()) fields.emplace_back();
    NextField(line, position, fields[static_cast<size_t>(count)], position);
    ++count;
  }
}

}  // namespace jb::library

#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace jb::report {

// The fields of a CSV row (RFC 4180) written straight into a buffer: each appender takes
// where to write and returns where the next byte goes. A field is quoted when it holds a
// quote (doubled inside) or a comma; none can hold a line break, since every byte of code
// page 437 becomes its glyph. Rows end with CR LF.

// The most a text of code page 437 of `size` bytes takes as a field.
constexpr size_t MostForCp437(size_t size) {
  return 3 * size + 2 + 16;
}

// The size of a field's text, without the blanks (and NULs) that fill it after. It reads
// up to 15 bytes past the end of the text.
size_t TextSize(const char* text, size_t size);

// A text of code page 437 (a field of a table, a key): the blanks (and NULs) that fill it
// left out, each byte the UTF-8 of its glyph. It reads up to 15 bytes past the end of
// the text, and writes up to 15 past what it returns: both buffers must have them.
char* Cp437Field(char* out, const char* text, size_t size);
// The same for a text without filling (TextSize).
char* Cp437Text(char* out, const char* text, size_t size);
// A text in UTF-8 already (the words of a finding), as it is.
char* Utf8Field(char* out, std::string_view text);
// A record number; nothing for 0 (none).
char* NumberField(char* out, double number);

inline char* Separator(char* out) {
  *out = ',';
  return out + 1;
}

inline char* EndRow(char* out) {
  out[0] = '\r';
  out[1] = '\n';
  return out + 2;
}

}  // namespace jb::report

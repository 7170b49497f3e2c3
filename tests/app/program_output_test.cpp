// What the mains write beside the screen.
#include "app/program_output.h"

#include <gtest/gtest.h>

namespace jb::app {
namespace {

// Each pair holds raw bytes and their expected form. Control characters and bytes that are not
// well-formed UTF-8 must come out as visible escapes, a backslash doubled so that escapes stay
// unambiguous, and valid multi-byte characters unchanged.
TEST(ProgramOutput, BytesFromOutsideAreEscaped) {
  const struct {
    const char* bytes;
    const char* shown;
  } cases[] = {
      {"plain /dir name", "plain /dir name"},
      {"esc\x1B[2J bell\x07 del\x7F", "esc\\x1B[2J bell\\x07 del\\x7F"},
      {"line\nend\ttab\rreturn", "line\\nend\\ttab\\rreturn"},
      {"back\\slash", "back\\\\slash"},
      {"M\xC3\xBCller \xE2\x82\xAC \xF0\x9F\x98\x80",
       "M\xC3\xBCller \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"C1 \xC2\x9B csi, lone \x9B", "C1 \\xC2\\x9B csi, lone \\x9B"},
      {"cut \xE2\x82, latin-1 \xFC, overlong \xC0\xAF",
       "cut \\xE2\\x82, latin-1 \\xFC, overlong \\xC0\\xAF"},
  };
  // The expected text names the failing case, as it holds no raw control bytes.
  for (const auto& c : cases) EXPECT_EQ(Escaped(c.bytes), c.shown) << c.shown;
}

}  // namespace
}  // namespace jb::app

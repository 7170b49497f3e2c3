/*
 * Checks how a text line is cut into comma-separated fields, from the whole line down to a run of
 * one character. SplitFields fills a list and a count, NextField takes the field at a position and
 * tells where the following one begins, and SkipChar finds where a run of one character ends.
 * Positions count from 1, and a resulting position of 0 means that nothing follows.
 */
#include "screen/library/field_splitting.h"

#include <gtest/gtest.h>

namespace jb::test {
namespace {

using library::NextField;
using library::SkipChar;
using library::SplitFields;

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> fields;
  int16_t count = 0;
  SplitFields(line, fields, count);
  // SplitFields reports its fields through count and leaves later entries of the list alone, so
  // the list is cut to count before it is compared.
  fields.resize(static_cast<size_t>(count));
  return fields;
}

TEST(SplitFields, SplitsCommaSeparatedFieldsQuotedOrNot) {
  const struct {
    std::string line;
    // A comma at the very end opens no further field, so "a,b," gives two, while "a,b,   ," gives
    // three because blanks stand before its last comma. Blanks before a comma stay in an unquoted
    // field, but those at the end of the line are dropped.
    std::vector<std::string> fields;
  } cases[] = {
      {"a,b,c", {"a", "b", "c"}},
      {"\"x, y\",z", {"x, y", "z"}},
      {"a,b,", {"a", "b"}},
      {",a", {"", "a"}},
      {"", {""}},
      {"     ", {""}},
      {"** A,B", {"A", "B"}},
      {"a  ,b", {"a  ", "b"}},
      {"\"abc  ", {"abc"}},
      {"  lead,  blanks  ", {"lead", "blanks"}},
      {"\"q\" skipped,next", {"q", "next"}},
      {"a,,b", {"a", "", "b"}},
      {"\"\"", {""}},
      {"\"", {""}},
      {"** ", {"**"}},
      {"**  x", {"x"}},
      {"a,b,   ,", {"a", "b", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(Split(c.line), c.fields) << "[" << c.line << "]";
}

TEST(SplitFields, TheListGrowsForFieldsBeyondItsRoomAndKeepsWhatFollows) {
  std::vector<std::string> fields = {"old"};
  int16_t count = 0;
  SplitFields("1,2,3", fields, count);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(fields, (std::vector<std::string>{"1", "2", "3"}));
  std::vector<std::string> roomy(5, "kept");
  SplitFields("x", roomy, count);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(roomy, (std::vector<std::string>{"x", "kept", "kept", "kept", "kept"}));
}

TEST(NextField, TakesOneFieldAndTellsWhereTheNextBegins) {
  const struct {
    std::string line;
    int16_t position;
    std::string field;
    // In "** A,B" the comma is character 5, so the next field begins at 6; after B there is none,
    // which gives 0.
    int16_t next;
  } cases[] = {
      {"** A,B", 2, "* A", 6},  // from 2 the marker is not skipped
      {"** A,B", 1, "A", 6},   {"** A,B", 6, "B", 0},
      {"a,b,c", 3, "b", 5},    {"a,b,c", 4, "", 5},  // from the comma: an empty field
      {"a,b,c", 9, "", 0},     {"a,b,c", 0, "", 0},
      {"a,b,c", -3, "", 0},    {"\"x,y\" ,z", 1, "x,y", 8},
  };
  for (const auto& c : cases) {
    // The stale values show that both results are written even when the position lies outside the
    // line.
    std::string field = "stale";
    int16_t next = -1;
    NextField(c.line, c.position, field, next);
    EXPECT_EQ(field, c.field) << c.line << " from " << c.position;
    EXPECT_EQ(next, c.next) << c.line << " from " << c.position;
  }
}

TEST(SkipChar, FindsTheFirstCharacterThatDiffers) {
  const struct {
    std::string text;
    int16_t start;
    std::string character;
    int16_t position;
  } cases[] = {
      {"   x", 1, " ", 4}, {"   x", 4, " ", 4}, {"    ", 1, " ", 0}, {"ab", 3, " ", 0},
      {"ab", 0, " ", 0},   {"ab", -1, " ", 0},  {"aab", 1, "a", 3},  {"ab", 1, "", 1},
  };
  for (const auto& c : cases) {
    int16_t position = -1;
    SkipChar(c.text, c.start, c.character, position);
    EXPECT_EQ(position, c.position) << "[" << c.text << "] from " << c.start;
  }
}

}  // namespace
}  // namespace jb::test

/*
 * Pins down how numbers become text and how text is read back as a number. A number that is not
 * negative gets a blank where the minus sign would be, and a fraction below one has no zero before
 * its point. NumberWithBlank must give the same text as NumberText plus a trailing blank, for each
 * numeric type tried.
 */
#include "screen/console/number_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace jb::console {
namespace {

TEST(NumberText, Integers) {
  EXPECT_EQ(NumberText(int16_t{5}), " 5");
  EXPECT_EQ(NumberText(int16_t{-12}), "-12");
  EXPECT_EQ(NumberText(int16_t{0}), " 0");
  EXPECT_EQ(NumberText(int16_t{-32768}), "-32768");
  EXPECT_EQ(NumberText(int32_t{2147483647}), " 2147483647");
  EXPECT_EQ(NumberText(int32_t{-2147483647 - 1}), "-2147483648");
}

// Seven significant digits decide the form: 1e6 has seven and stays plain, 1e7 needs eight and
// takes an exponent. Likewise .0000001 fits in seven decimal places, while 1.2E-08 would need
// nine.
TEST(NumberText, SinglePrecision) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.5f, " .5"},
      {0.05f, " .05"},
      {1.3f, " 1.3"},
      {1e6f, " 1000000"},
      {1e7f, " 1E+07"},
      {0.000000012f, " 1.2E-08"},
      {-12.0f, "-12"},
      {0.0f, " 0"},
      {-0.25f, "-.25"},
      {1.0f / 3.0f, " .3333333"},
      {1234567.5f, " 1234568"},
      {12345678.0f, " 1.234568E+07"},
      {0.0000001f, " .0000001"},
      {1.5e-20f, " 1.5E-20"},
      {200.0f, " 200"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << c.value;
}

// The limit here is fifteen digits, so 1e14 stays plain and 1e15 does not.
TEST(NumberText, DoublePrecisionUsesD) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.5, " .5"},           {1.0 / 3.0, " .333333333333333"},
      {1e15, " 1D+15"},       {1e14, " 100000000000000"},
      {-2.5e-20, "-2.5D-20"}, {0.0, " 0"},
      {1e100, " 1D+100"},     {400.0, " 400"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << c.value;
}

TEST(NumberText, WriteNumberWritesTheTextAndABlank) {
  for (const double value : {0.0, -0.0, 1.0, 42.0, -7.0, 0.5, 1e14, 1e15, -2.5e-20, 4294967295.0,
                             1e100, std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(NumberWithBlank(value).View(), NumberText(value) + " ") << value;
    const auto single = static_cast<float>(value);
    EXPECT_EQ(NumberWithBlank(single).View(), NumberText(single) + " ") << single;
  }
  for (const int32_t value : {0, 1, -1, 32767, -32768, 2147483647, -2147483647 - 1}) {
    EXPECT_EQ(NumberWithBlank(value).View(), NumberText(value) + " ") << value;
  }
}

// Reading stops at the first character that cannot continue the number; with no number at the
// start the result is 0, just as for a real zero.
TEST(LeadingNumber, ReadsAsBasicDoes) {
  EXPECT_EQ(LeadingNumber("7"), 7.0);
  EXPECT_EQ(LeadingNumber(" 7"), 7.0);
  EXPECT_EQ(LeadingNumber("1x"), 1.0);
  EXPECT_EQ(LeadingNumber("x1"), 0.0);
  EXPECT_EQ(LeadingNumber(""), 0.0);
  EXPECT_EQ(LeadingNumber("-3"), -3.0);
  EXPECT_EQ(LeadingNumber(".5"), 0.5);
}

}  // namespace
}  // namespace jb::console

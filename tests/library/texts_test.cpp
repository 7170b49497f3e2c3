/*
 * Checks the date, clock and duration texts of the library. DateText decodes a date and leaves it
 * in the library object, where a later call in another mode finds it again; DateTimeText leaves
 * today's date there in the same way. ShortDate and ElapsedText take no library object and work
 * from their argument.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "library/library_pc.h"
#include "screen/library/date_texts.h"

namespace jb::test {
namespace {

using library::DateText;
using library::DateTimeText;
using library::ElapsedText;
using library::ShortDate;

TEST(DateText, CompactAndSystemDates) {
  // Mode 0 reads year, month and day as two characters each, mode 1 reads mm-dd-yyyy. The parts
  // are read as numbers, so -1 and ab are no months, and the year 9E99 is held at 32767, the
  // largest int16_t.
  const struct {
    std::string date;
    int16_t mode;
    std::string text;
  } cases[] = {
      {"900105", 0, "January 5, 1990"},
      {"01-05-1990", 1, "January 5, 1990"},
      {"991231", 0, "December 31, 1999"},
      {"12-31-2024", 1, "December 31, 2024"},
      {"001301", 0, "January 1, 1900"},   // month 13 goes round
      {"901405", 0, "February 5, 1990"},  // and 14
      {" 90105", 0, "January 5, 1909"},   // a leading blank is skipped: the year is 9
      {"90ab05", 0, "Unknown month 5, 1990"},
      {"900005", 0, "Unknown month 5, 1990"},
      {"90-105", 0, "Unknown month 5, 1990"},
      {"9001", 0, "January 0, 1990"},  // a day that is not there counts as 0
      {"", 1, "Unknown month 0, 0"},
      {"01-05-9E99", 1, "January 5, 32767"},
  };
  for (const auto& c : cases) {
    LibraryPc pc;
    std::string text = "old";
    DateText(pc.lib, c.date, c.mode, text);
    EXPECT_EQ(text, c.text) << c.date << " in mode " << c.mode;
  }
}

TEST(DateText, OtherModesReuseTheLastDate) {
  LibraryPc pc;
  std::string text;
  DateText(pc.lib, "whatever", 2, text);
  EXPECT_EQ(text, "No date") << "nothing decoded yet";
  DateText(pc.lib, "900105", 0, text);
  DateText(pc.lib, "991231", -7, text);
  EXPECT_EQ(text, "January 5, 1990");
  DateText(pc.lib, "03-04-2001", 1, text);
  DateText(pc.lib, "", 2, text);
  EXPECT_EQ(text, "March 4, 2001");
  // Still twelve after several decodes: the names are not added again on each call.
  EXPECT_EQ(pc.lib.MonthNames.size(), 12u);
}

// The characters are only moved, not checked: 240229 gives 1924, and a missing day leaves nothing
// between the dashes.
TEST(ShortDate, PutsNineteenBeforeTheYear) {
  const struct {
    std::string compact, text;
  } cases[] = {{"900105", "01-05-1990"},
               {"240229", "02-29-1924"},
               {"9001", "01--1990"},
               {"", "--19"},
               {"ab", "--19ab"}};
  for (const auto& c : cases) {
    std::string text;
    ShortDate(c.compact, text);
    EXPECT_EQ(text, c.text) << c.compact;
  }
}

TEST(DateTimeText, TodaysLongDateAndTheClock) {
  const struct {
    pc::LocalDateTime now;
    std::string text;
  } cases[] = {
      {{1990, 1, 5, 9, 5, 0}, " January 5, 1990,  9:05 am "},
      {{2026, 12, 31, 23, 59, 59}, " December 31, 2026, 11:59 pm "},
  };
  for (const auto& c : cases) {
    LibraryPc pc(c.now);
    std::string text;
    DateTimeText(pc.lib, text);
    EXPECT_EQ(text, c.text);
    // Mode 2 ignores its date argument and gives the one decoded last, here today's.
    DateText(pc.lib, "", 2, text);
    EXPECT_EQ(" " + text + ",", c.text.substr(0, text.size() + 2)) << "it decoded today";
  }
}

TEST(DateTimeText, TheDateMovesOnAtMidnight) {
  LibraryPc pc({2024, 12, 31, 23, 59, 59});
  // 40 ticks are about 2.2 seconds, enough to pass midnight from 23:59:59.
  pc.con.WaitTicks(40);
  std::string text;
  DateTimeText(pc.lib, text);
  EXPECT_EQ(text, " January 1, 2025, 12:00 am ");
}

TEST(ElapsedText, Durations) {
  // A month is a twelfth of 365.25 days, or 30.4375 days. One second less leaves 30 days and 37799
  // seconds: 10 hours, 29 minutes and 59 seconds.
  const float day = 86400, hour = 3600, month = 2629800;
  // Units that are 0 are left out unless nothing else is there; the first character is a minus or
  // a blank.
  const struct {
    float seconds;
    std::string text;
  } cases[] = {
      {day + hour + 61, " 1 Day, 1 Hr, 1 Min, 1 Sec"},
      {0, " 0 Sec"},
      {2 * day, " 2 Days"},
      {hour, " 1 Hr"},
      {60.5f, " 1 Min, .5 Sec"},
      {0.25f, " .25 Sec"},
      {month, " 1 Mon"},
      {month + 2 * day + 1, " 1 Mon, 2 Days, 1 Sec"},
      {month - 1, " 30 Days, 10 Hr, 29 Min, 59 Sec"},
      {-(day + hour + 61), "-1 Day, 1 Hr, 1 Min, 1 Sec"},
      {-5, "-5 Sec"},
      {-0.0f, " 0 Sec"},
      {1e30f, " 3.802571E+23 Mon, 2 Days, 9 Hr, 44 Min"},
      {std::numeric_limits<float>::infinity(), " 0 Sec"},
      {std::nanf(""), " 0 Sec"},
  };
  for (const auto& c : cases) {
    std::string text;
    ElapsedText(c.seconds, text);
    EXPECT_EQ(text, c.text) << c.seconds;
  }
}

}  // namespace
}  // namespace jb::test

/*
 * Formats the machine's local time and date as fixed-width text; ClockText builds its 12-hour form
 * from the text of TimeOfDay.
 */
#include "screen/library/clock_text.h"

#include <cstdio>

#include "screen/console/number_text.h"

namespace jb::library {

namespace {

// Three numbers of the system's clock, each cut to the digits the format gives it.
std::string ClockNumbers(const char* format, int a, int b, int c) {
  char text[16];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

}  // namespace

std::string TimeOfDay(Console& con) {
  const pc::LocalDateTime now = con.Machine().Now();
  // The remainders keep each number to two digits, so the fixed positions that ClockText cuts at
  // hold.
  return ClockNumbers("%02d:%02d:%02d", now.hour % 100, now.minute % 100, now.second % 100);
}

std::string SystemDate(Console& con) {
  const pc::LocalDateTime now = con.Machine().Now();
  return ClockNumbers("%02d-%02d-%04d", now.month % 100, now.day % 100, now.year % 10000);
}

void ClockText(ScreenLibrary& lib, std::string& text) {
  const std::string time = TimeOfDay(lib.con).substr(0, 5);
  int hour = static_cast<int>(console::LeadingNumber(time.substr(0, 2)));
  // Chosen before the hour is changed below: "00:30" must become "12:30 am", and "13:05" becomes "
  // 1:05 pm".
  const char* suffix = hour < 12 ? " am" : " pm";
  if (hour == 0) hour = 12;
  if (hour > 12) hour -= 12;
  text = (hour < 10 ? " " : "") + std::to_string(hour) + time.substr(2, 3) + suffix;
}

}  // namespace jb::library

#include "screen/library/date_texts.h"

#include <cmath>

#include "screen/console/number_text.h"
#include "screen/library/clock_text.h"

namespace jb::library {
namespace {

// Characters `start` (from 1) to start + length - 1 of a text, fewer at its end.
std::string Part(const std::string& text, size_t start, size_t length) {
  return start - 1 < text.size() ? text.substr(start - 1, length) : std::string();
}

// The number in a part of a date as a 16-bit integer, rounded, 0 when there is none.
// A part like "9E99" holds more than 16 bits: it stops at the largest value.
int16_t PartNumber(const std::string& text, size_t start, size_t length) {
  const double value = std::nearbyint(console::LeadingNumber(Part(text, start, length)));
  return static_cast<int16_t>(std::fmax(-32768.0, std::fmin(32767.0, value)));
}

}  // namespace

void DateText(ScreenLibrary& lib, const std::string& date, int16_t mode, std::string& text) {
  if (lib.MonthNames.empty()) {
    lib.MonthNames = {"January", "February", "March",     "April",   "May",      "June",
                      "July",    "August",   "September", "October", "November", "December"};
  }
  ScreenLibrary::Date& last = lib.LastDate;
  if (mode == 0) {
    last = {static_cast<int16_t>(PartNumber(date, 1, 2) + 1900), PartNumber(date, 3, 2),
            PartNumber(date, 5, 2), true};
  } else if (mode == 1) {
    last = {PartNumber(date, 7, 4), PartNumber(date, 1, 2), PartNumber(date, 4, 2), true};
  }
  if (!last.decoded) {
    text = "No date";
    return;
  }
  const std::string month = last.month >= 1
                                ? lib.MonthNames[static_cast<size_t>((last.month - 1) % 12)]
                                : "Unknown month";
  text = month + console::NumberText(last.day) + "," + console::NumberText(last.year);
}

void ShortDate(const std::string& compact, std::string& text) {
  text = Part(compact, 3, 2) + "-" + Part(compact, 5, 2) + "-19" + Part(compact, 1, 2);
}

void DateTimeText(ScreenLibrary& lib, std::string& text) {
  std::string long_date, clock;
  DateText(lib, SystemDate(lib.con), 1, long_date);
  ClockText(lib, clock);
  text = " " + long_date + ", " + clock + " ";
}

void ElapsedText(float seconds, std::string& text) {
  static constexpr double kMonth = 2629800, kDay = 86400, kHour = 3600, kMinute = 60;
  const bool finite = std::isfinite(seconds);
  double s = finite ? std::fabs(static_cast<double>(seconds)) : 0.0;
  // Remainders by fmod are exact, so the pieces are those of single precision, and no
  // count is ever too large for its number (the months of a huge value included).
  const double months = std::floor(s / kMonth);
  s = std::fmod(s, kMonth);
  const auto days = static_cast<int16_t>(s / kDay);
  s = std::fmod(s, kDay);
  const auto hours = static_cast<int16_t>(s / kHour);
  s = std::fmod(s, kHour);
  const auto minutes = static_cast<int16_t>(s / kMinute);
  const auto rest = static_cast<float>(std::fmod(s, kMinute));
  text.clear();
  const auto piece = [&text](const std::string& number, const char* unit) {
    if (!text.empty()) text += ",";
    text += number + unit;
  };
  if (months > 0) piece(console::NumberText(static_cast<float>(months)), " Mon");
  if (days > 0) piece(console::NumberText(days), days > 1 ? " Days" : " Day");
  if (hours > 0) piece(console::NumberText(hours), " Hr");
  if (minutes > 0) piece(console::NumberText(minutes), " Min");
  if (rest > 0 || text.empty()) piece(console::NumberText(rest), " Sec");
  if (finite && seconds < 0) text[0] = '-';  // in place of the first number's blank
}

}  // namespace jb::library

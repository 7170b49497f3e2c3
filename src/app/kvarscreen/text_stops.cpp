// The tour's stops for the routines that turn times and dates into texts, and for the
// small text routines.
#include "app/kvarscreen/tour.h"
#include "screen/library/clock_text.h"
#include "screen/library/date_texts.h"
#include "screen/library/entry_form.h"
#include "screen/library/field_splitting.h"
#include "screen/library/text_routines.h"

namespace jb::kvarscreen {
namespace {

using library::ScreenLibrary;

// A routine of the time of day and the text it gives.
void ShowTextOfNow(ScreenLibrary& lib, const std::string& routine_name,
                   void (*routine)(ScreenLibrary&, std::string&)) {
  std::string text;
  // The routine comes in as a plain function pointer, so only routines with just the library and a
  // text as parameters fit here.
  routine(lib, text);
  Output out;
  out.Text("text", text);
  ShowResults(lib, routine_name + " gave", out);
}

// The samples run in order on one library, and that order counts: the empty date in mode 2 comes
// last, after dates have been decoded in modes 0 and 1. Read as year, month and day, 901305 has a
// month 13, so the stop also shows what a date that does not exist gives.
void LongDates(ScreenLibrary& lib) {
  const struct {
    const char* date;
    int16_t mode;
  } samples[] = {{"900105", 0}, {"991231", 0}, {"901305", 0}, {"07-04-2026", 1}, {"", 2}};
  Output out;
  for (const auto& sample : samples) {
    std::string text;
    library::DateText(lib, sample.date, sample.mode, text);
    // The quotes keep the empty date visible: its label reads "" in mode 2.
    out.Text("\"" + std::string(sample.date) + "\" in mode " + std::to_string(sample.mode), text);
  }
  ShowResults(lib, "DateText gave", out);
}

void ShortDates(ScreenLibrary& lib) {
  Output out;
  // 240229 is a leap day. The library is needed here only for the message box, as ShortDate works
  // on the text alone.
  for (const char* compact : {"900105", "240229"}) {
    std::string text;
    library::ShortDate(compact, text);
    out.Text(compact, text);
  }
  ShowResults(lib, "ShortDate gave", out);
}

// 90061 seconds are 86400 + 3600 + 60 + 1, one of each unit; 172800 are exactly two days, 5400000
// are 62.5 days, and 60.5 has a fraction. A float holds each of these values exactly. The label is
// kept as text beside the number because std::to_string would write 90061.000000.
void Durations(ScreenLibrary& lib) {
  Output out;
  const struct {
    const char* shown;
    float seconds;
  } samples[] = {{"90061", 90061.0f}, {"172800", 172800.0f}, {"3600", 3600.0f},
                 {"60.5", 60.5f},     {"0", 0.0f},           {"5400000", 5400000.0f}};
  for (const auto& sample : samples) {
    std::string text;
    library::ElapsedText(sample.seconds, text);
    out.Text(std::string(sample.shown) + " seconds", text);
  }
  ShowResults(lib, "ElapsedText gave", out);
}

// The small text routines the form and the splitter stand on, on the cases of their
// descriptions.
void TextRoutines(ScreenLibrary& lib) {
  Output out;
  out.Text("TrimBlanks(\"  c: \")", library::TrimBlanks("  c: "));
  // The length 4 has to be given: without it the string would end at its first NUL and be empty.
  out.Text("TrimBlanks(NUL, blank, NUL, blank)", library::TrimBlanks(std::string("\0 \0 ", 4)));
  int16_t position = 0;
  library::LastNonBlank("A B  ", position);
  // The one position variable serves three calls, so each result is put out before the next call
  // overwrites it.
  out.Number("LastNonBlank(\"A B  \")", position);
  std::string text = "abc";
  // TranslateChars changes its text in place. The second set is shorter than the first, so that b
  // has no partner in it.
  library::TranslateChars(text, "ab", "x");
  out.Text("TranslateChars(\"abc\", \"ab\", \"x\")", text);
  library::SkipChar("   x", 1, " ", position);
  out.Number("SkipChar(\"   x\", 1, \" \")", position);
  // The string holds nothing but the character to skip, unlike the sample before, where an x ends
  // the run of blanks.
  library::SkipChar("aaa", 1, "a", position);
  out.Number("SkipChar(\"aaa\", 1, \"a\")", position);
  out.Text("FillChar", std::string(1, library::FillChar));
  ShowResults(lib, "The text routines gave", out);
}

}  // namespace

// Tour shows the stops in this order. The lambdas supply the name and routine that ShowTextOfNow
// needs besides the library; they must capture nothing, or they would not convert to the function
// pointer in TourStop. The longest label here has 31 characters, within the 33 that the menu
// allows.
std::vector<TourStop> TextStops() {
  return {
      {"ClockText: the time of day",
       [](ScreenLibrary& lib) { ShowTextOfNow(lib, "ClockText", library::ClockText); }},
      {"DateText: long dates", LongDates},
      {"ShortDate: month, day, year", ShortDates},
      {"DateTimeText: today and now",
       [](ScreenLibrary& lib) { ShowTextOfNow(lib, "DateTimeText", library::DateTimeText); }},
      {"ElapsedText: durations", Durations},
      {"TrimBlanks, SkipChar and others", TextRoutines},
  };
}

}  // namespace jb::kvarscreen

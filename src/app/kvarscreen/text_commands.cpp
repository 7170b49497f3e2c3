// The commands of the routines that turn times and dates into texts.
#include "app/kvarscreen/arguments.h"
#include "app/kvarscreen/command.h"
#include "screen/library/clock_text.h"
#include "screen/library/date_texts.h"

namespace jb::kvarscreen {
namespace {

using library::ScreenLibrary;

// MODE DATE pairs, decoded one after another by one library, so that a later mode
// reuses what an earlier one decoded.
Call DateText(const Arguments& a) {
  std::vector<std::pair<int16_t, std::string>> calls;
  // An odd count would leave a mode without its date. Arguments that cannot be used give an empty
  // Call, here and in the other makers below, and no library routine has been called by then.
  if (a.empty() || a.size() % 2 != 0) return {};
  for (size_t i = 0; i < a.size(); i += 2) {
    int16_t mode = 0;
    if (!ReadInteger(a[i], mode)) return {};
    // The date is turned into code page 437 here, once, not at each run. The arguments 0 900105 1
    // 07-04-2026 become the pairs (0, "900105") and (1, "07-04-2026"), kept in the order given.
    calls.emplace_back(mode, Cp437FromUtf8(a[i + 1]));
  }
  // The pairs are captured by copy, because the local vector is gone by the time the Call runs.
  return [calls](ScreenLibrary& lib, Output& out) {
    for (const auto& [mode, date] : calls) {
      std::string text;
      library::DateText(lib, date, mode, text);
      out.Text("text", text);
    }
  };
}

Call ShortDate(const Arguments& a) {
  if (a.size() != 1) return {};
  return [compact = Cp437FromUtf8(a[0])](ScreenLibrary&, Output& out) {
    std::string text;
    library::ShortDate(compact, text);
    out.Text("text", text);
  };
}

Call Elapsed(const Arguments& a) {
  float seconds = 0.0f;
  // The count is tested first, so that a[0] is read only when there is exactly one argument.
  if (a.size() != 1 || !ReadSingle(a[0], seconds)) return {};
  return [seconds](ScreenLibrary&, Output& out) {
    std::string text;
    library::ElapsedText(seconds, text);
    out.Text("text", text);
  };
}

}  // namespace

std::vector<Command> TextCommands() {
  // ClockText and DateTimeText take no arguments of their own, so a lambda hands them to
  // NoArguments together with the name of their result. The other rows name a maker from above.
  return {
      {"clock", "", "ClockText", "text", false,
       [](const Arguments& a) { return NoArguments(a, library::ClockText, "text"); }},
      {"date-text", "MODE DATE [MODE DATE...]", "DateText per pair", "a text each", false,
       DateText},
      {"short-date", "YYMMDD", "ShortDate", "text", false, ShortDate},
      {"date-time", "", "DateTimeText", "text", false,
       [](const Arguments& a) { return NoArguments(a, library::DateTimeText, "text"); }},
      {"elapsed", "SECONDS", "ElapsedText", "text", false, Elapsed},
  };
}

}  // namespace jb::kvarscreen

// The commands of the selection list, the key codes, the data-entry form and the field
// splitter.
#include "app/kvarscreen/arguments.h"
#include "app/kvarscreen/command.h"
#include "screen/library/entry_form.h"
#include "screen/library/field_splitting.h"
#include "screen/library/key_codes.h"
#include "screen/library/select_list.h"

namespace jb::kvarscreen {
namespace {

using library::ScreenLibrary;

// The returned lambda runs only after the arguments have passed every check here. An empty Call
// means they did not fit, and Main answers that with the command's usage line before a screen is
// taken.
Call List(const Arguments& given) {
  Arguments a = given;
  // The option counts only in first place and is then removed, so TITLE is a[0] and the items
  // start at a[6] with or without it.
  const bool colours = !a.empty() && a[0] == "--colours";
  if (colours) a.erase(a.begin());
  int16_t first = 0, last = 0, previous = 0, next = 0;
  // The size is tested first because || stops at the first true operand, so a[2] to a[5] are read
  // only when they exist.
  if (a.size() < 6 || !ReadInteger(a[2], first) || !ReadInteger(a[3], last) ||
      !ReadInteger(a[4], previous) || !ReadInteger(a[5], next)) {
    return {};
  }
  std::vector<std::string> items;
  for (size_t i = 6; i < a.size(); ++i) items.push_back(Cp437FromUtf8(a[i]));
  // A page of 1 to 26 of the items given.
  if (first < 0 || last < first || last - first >= 26 || last >= static_cast<int>(items.size())) {
    // Both ends are inclusive: FIRST 0 and LAST 25 make 26 entries and pass, FIRST 0 and LAST 26
    // are refused, and so is LAST 30 when 30 items are given.
    return {};
  }
  return [=, title = Cp437FromUtf8(a[0]), prompt = Cp437FromUtf8(a[1])](ScreenLibrary& lib,
                                                                        Output& out) {
    // The colour choice is a field of the library, not an argument of SelectList, so it has to be
    // set before the call.
    lib.ListColors = colours ? -1 : 0;
    int16_t key = 0;
    library::SelectList(lib, title, prompt, items, 0, first, last, previous, next, key);
    out.Number("key", key);
  };
}

// The limit on the number of pairs keeps the cast to int16_t below exact.
Call Form(const Arguments& a) {
  if (a.size() < 2 || a.size() - 2 > INT16_MAX) return {};
  std::vector<std::string> labels, values;
  for (size_t i = 2; i < a.size(); ++i) {
    // The first equals sign divides the argument: "Sum=a=b" gives the label "Sum" and the value
    // "a=b", and "City=" gives an empty value.
    const size_t equals = a[i].find('=');
    if (equals == std::string::npos) return {};
    labels.push_back(Cp437FromUtf8(a[i].substr(0, equals)));
    values.push_back(Cp437FromUtf8(a[i].substr(equals + 1)));
  }
  return [=, title = Cp437FromUtf8(a[0]), subtitle = Cp437FromUtf8(a[1])](ScreenLibrary& lib,
                                                                          Output& out) {
    // Captured copies are const inside the lambda, and EntryForm changes the values in place, so
    // it works on a copy.
    std::vector<std::string> edited = values;
    library::EntryForm(lib, title, subtitle, static_cast<int16_t>(labels.size()), labels, edited);
    for (size_t i = 0; i < edited.size(); ++i) out.Text("value" + std::to_string(i + 1), edited[i]);
  };
}

Call Split(const Arguments& a) {
  if (a.size() != 1) return {};
  return [line = Cp437FromUtf8(a[0])](ScreenLibrary&, Output& out) {
    std::vector<std::string> fields;
    int16_t count = 0;
    library::SplitFields(line, fields, count);
    out.Number("count", count);
    for (int16_t i = 0; i < count; ++i) {
      out.Text("field" + std::to_string(i), fields[static_cast<size_t>(i)]);
    }
  };
}

Call NextField(const Arguments& a) {
  int16_t position = 0;
  if (a.size() != 2 || !ReadInteger(a[1], position)) return {};
  return [=, line = Cp437FromUtf8(a[0])](ScreenLibrary&, Output& out) {
    std::string field;
    int16_t next = 0;
    // The qualified name is needed: plain NextField would mean the enclosing function that builds
    // the Call.
    library::NextField(line, position, field, next);
    out.Text("field", field);
    out.Number("next", next);
  };
}

}  // namespace

// The flag before the last entry of each row is the command's takes_screen. Main runs a true row
// through RunOnScreen, and a false one on a plain backend; split and next-field can be false
// because their lambdas never touch the library.
std::vector<Command> EntryCommands() {
  return {
      {"list", "[--colours] TITLE PROMPT FIRST LAST HAS-PREVIOUS HAS-NEXT [ITEM...]",
       "SelectList (ListColors set by --colours)", "key", true, List},
      {"key", "", "WaitKeyCode", "code", true,
       [](const Arguments& a) { return NoArguments(a, library::WaitKeyCode, "code"); }},
      {"form", "TITLE SUBTITLE [LABEL=VALUE...]", "EntryForm", "value1, value2, ...", true, Form},
      {"split", "LINE", "SplitFields", "count, field0, field1, ...", false, Split},
      {"next-field", "LINE POSITION", "NextField", "field, next", false, NextField},
  };
}

}  // namespace jb::kvarscreen

/*
 * Keeps the values a routine gives back, wraps routines without arguments as calls, and joins the
 * groups of commands into one table. Values stay in the library's code page while they are held,
 * and are converted only when lines for standard output are made.
 */
#include "app/kvarscreen/command.h"
#include "pc/machine/cp437.h"

namespace jb::kvarscreen {

// Kept as text but marked as a number, so ShownLines leaves it without quotes.
void Output::Number(const std::string& name, int value) {
  values_.push_back({name, std::to_string(value), false});
}

void Output::Text(const std::string& name, const std::string& value) {
  values_.push_back({name, value, true});
}

std::vector<std::string> Output::Lines() const {
  std::vector<std::string> lines;
  // Only the value is converted; the name is used as it is.
  for (const Value& v : values_) lines.push_back(v.name + ": " + pc::Cp437ToUtf8(v.value));
  return lines;
}

std::vector<std::string> Output::ShownLines() const {
  std::vector<std::string> lines;
  for (const Value& v : values_) {
    // No conversion here: the message box is drawn by the library, which takes code page 437.
    lines.push_back(v.name + ": " + (v.text ? "\"" + v.value + "\"" : v.value));
  }
  return lines;
}

Call NoArguments(const Arguments& arguments, void (*routine)(library::ScreenLibrary&)) {
  if (!arguments.empty()) return {};
  return [routine](library::ScreenLibrary& lib, Output&) { routine(lib); };
}

Call NoArguments(const Arguments& arguments, void (*routine)(library::ScreenLibrary&, int16_t&),
                 const char* name) {
  if (!arguments.empty()) return {};
  // Only the pointer to the name is captured, so the name must outlive the call, as a string
  // literal does.
  return [routine, name](library::ScreenLibrary& lib, Output& out) {
    int16_t value = 0;
    routine(lib, value);
    out.Number(name, value);
  };
}

Call NoArguments(const Arguments& arguments, void (*routine)(library::ScreenLibrary&, std::string&),
                 const char* name) {
  if (!arguments.empty()) return {};
  return [routine, name](library::ScreenLibrary& lib, Output& out) {
    std::string value;
    routine(lib, value);
    out.Text(name, value);
  };
}

const std::vector<Command>& Commands() {
  // Built on the first call and kept, so the reference stays valid to the end of the program.
  static const std::vector<Command> commands = [] {
    std::vector<Command> all = ScreenCommands();
    // The braced list keeps the four temporary vectors alive through the loop; its order, after
    // the screen commands, is the order of the table.
    for (const auto& more : {ColourCommands(), EntryCommands(), DosCommands(), TextCommands()}) {
      for (const Command& c : more) all.push_back(c);
    }
    return all;
  }();
  return commands;
}

}  // namespace jb::kvarscreen

#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "screen/library/screen_library.h"

namespace jb::kvarscreen {

// The out-arguments of one call, printed as "name: value" lines once the screen is
// given back (and shown in a message box by the tour).
class Output {
 public:
  void Number(const std::string& name, int value);
  // A text value, in code page 437 as the library returns it.
  void Text(const std::string& name, const std::string& value);

  // The lines for standard output, values in UTF-8.
  std::vector<std::string> Lines() const;
  // The lines for a message box, texts in quotes so their blanks show.
  std::vector<std::string> ShownLines() const;

 private:
  struct Value {
    std::string name, value;
    bool text;
  };
  std::vector<Value> values_;
};

// One routine of the library called with the arguments given.
using Call = std::function<void(library::ScreenLibrary&, Output&)>;
using Arguments = std::vector<std::string>;

struct Command {
  const char* name;
  const char* arguments;  // as --help shows them
  const char* routine;
  const char* prints;
  // Routines that neither show anything nor wait run without taking the terminal.
  bool takes_screen;
  // The call for these arguments; an empty one when they are not what the command takes.
  Call (*prepare)(const Arguments& arguments);
};

// The calls of routines that take no arguments (an empty one when arguments are given):
// one that gives nothing, and those that give a number or a text, printed as `name`.
Call NoArguments(const Arguments& arguments, void (*routine)(library::ScreenLibrary&));
Call NoArguments(const Arguments& arguments, void (*routine)(library::ScreenLibrary&, int16_t&),
                 const char* name);
Call NoArguments(const Arguments& arguments, void (*routine)(library::ScreenLibrary&, std::string&),
                 const char* name);

// Every command, in the order --help lists them.
const std::vector<Command>& Commands();

// The commands of the routines that show a screen or wait, of those that turn times
// and dates into texts, of the colour chooser and its routines, of the selection list,
// the key codes, the form and the field splitter, and of those that reach files, the
// printer and other programs.
std::vector<Command> ScreenCommands();
std::vector<Command> TextCommands();
std::vector<Command> ColourCommands();
std::vector<Command> EntryCommands();
std::vector<Command> DosCommands();

}  // namespace jb::kvarscreen

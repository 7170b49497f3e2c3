// The commands of the routines that reach files, the printer and other programs.
#include "app/kvarscreen/arguments.h"
#include "app/kvarscreen/command.h"
#include "screen/library/backup_copy_menu.h"
#include "screen/library/data_files.h"
#include "screen/library/dos_shell.h"
#include "screen/library/numbered_files.h"
#include "screen/library/prepare_printer.h"
#include "screen/library/show_text_file.h"

namespace jb::kvarscreen {
namespace {

using library::ScreenLibrary;

// FILE [TITLE [LINE]]: the file opened as number 1, its lines before LINE read past.
Call View(const Arguments& a) {
  int16_t first_line = 1;
  if (a.empty() || a.size() > 3) return {};
  if (a.size() == 3 && (!ReadInteger(a[2], first_line) || first_line < 1)) return {};
  return [first_line, file = a[0], title = Cp437FromUtf8(a.size() > 1 ? a[1] : a[0])](
             ScreenLibrary& lib, Output&) {
    library::OpenFile(lib, file, pc::ChannelMode::Input, 1);
    std::string passed;
    for (int16_t line = 1; line < first_line && library::EndOfFile(lib, 1) == 0; ++line) {
      library::LineInput(lib, 1, passed);
    }
    library::ShowTextFile(lib, title);
  };
}

// Each text a line on file number 1 after a yes, then the file closed.
Call Print(const Arguments& a) {
  std::vector<std::string> lines;
  for (const std::string& text : a) lines.push_back(Cp437FromUtf8(text));
  return [lines](ScreenLibrary& lib, Output& out) {
    int16_t reply = 0;
    library::PreparePrinter(lib, 1, reply);
    if (reply == 1) {
      for (const std::string& line : lines) library::PrintLine(lib, 1, line);
      library::CloseFile(lib, 1);
    }
    out.Number("reply", reply);
  };
}

}  // namespace

std::vector<Command> DosCommands() {
  return {
      {"backup", "", "BackupCopyMenu", "nothing", true,
       [](const Arguments& a) { return NoArguments(a, library::BackupCopyMenu); }},
      {"view", "FILE [TITLE [LINE]]", "ShowTextFile from LINE", "nothing", true, View},
      {"check-data-files", "", "CheckDataFiles here", "available", false,
       [](const Arguments& a) { return NoArguments(a, library::CheckDataFiles, "available"); }},
      {"print", "[TEXT...]", "PreparePrinter, TEXT lines", "reply", true, Print},
      {"shell", "", "DosShell", "nothing", true,
       [](const Arguments& a) { return NoArguments(a, library::DosShell); }},
  };
}

}  // namespace jb::kvarscreen

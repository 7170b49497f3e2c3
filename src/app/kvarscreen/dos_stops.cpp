// The tour's stops for the routines that reach files, the printer and other programs.
#include <unistd.h>

#include <climits>

#include "app/kvarscreen/arguments.h"
#include "app/kvarscreen/tour.h"
#include "screen/library/backup_copy_menu.h"
#include "screen/library/data_files.h"
#include "screen/library/date_texts.h"
#include "screen/library/dos_shell.h"
#include "screen/library/field_splitting.h"
#include "screen/library/item_menu.h"
#include "screen/library/numbered_files.h"
#include "screen/library/prepare_printer.h"
#include "screen/library/show_text_file.h"
#include "screen/library/status_row.h"
#include "screen/message_box.h"

namespace jb::kvarscreen {
namespace {

using library::ScreenLibrary;

// The sample help file is under share/kvarscreen beside the program in the build, and
// where it was installed relative to the installed program (../share/kvarscreen from bin,
// ../share/games/kvarscreen from games ...).
bool OpenSampleHelp(ScreenLibrary& lib) {
  char program[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
  if (length <= 0) return false;
  std::string directory(program, static_cast<size_t>(length));
  directory.erase(directory.rfind('/'));
  for (const char* place :
       {"/share/kvarscreen/KVARHELP.DAT", "/" KVARSCREEN_DATA_FROM_PROGRAM "/KVARHELP.DAT"}) {
    if (lib.dos.channels.Open(1, directory + place, pc::ChannelMode::Input) == 0) return true;
  }
  return false;
}

// A menu of the sections of the sample help file, each named by the first field of its
// header line, and the one chosen shown, until ESC.
void HelpSections(ScreenLibrary& lib) {
  int16_t reply = 0;
  if (!OpenSampleHelp(lib)) {
    screen::ShowMessage(lib.con,
                        "The sample help file KVARHELP.DAT is in neither share/kvarscreen|"
                        "beside kvarscreen nor the data directory it was installed with.",
                        1, reply);
    return;
  }
  std::vector<std::string> titles, fields;
  std::vector<int> header_lines;
  std::string line;
  for (int number = 1; library::EndOfFile(lib, 1) == 0; ++number) {
    library::LineInput(lib, 1, line);
    if (!line.starts_with("** ")) continue;
    int16_t count = 0;
    library::SplitFields(line, fields, count);
    titles.push_back(fields[0]);
    header_lines.push_back(number);
  }
  library::CloseFile(lib, 1);
  for (;;) {
    // As the tour's menu: the section's last prompt goes first.
    int16_t choice = 0;
    library::StatusPrompt(lib, "", 0, choice);
    library::ItemMenu(lib, "SECTIONS OF KVARHELP.DAT", titles, static_cast<int16_t>(titles.size()),
                      choice);
    if (choice < 0 || !OpenSampleHelp(lib)) return;
    // Up to the section's header, so that its first line comes next.
    for (int number = 1; number <= header_lines[static_cast<size_t>(choice)]; ++number) {
      library::LineInput(lib, 1, line);
    }
    library::ShowTextFile(lib, titles[static_cast<size_t>(choice)]);
  }
}

void DataFiles(ScreenLibrary& lib) {
  char here[PATH_MAX];
  const std::string directory = getcwd(here, sizeof here) != nullptr ? here : "?";
  int16_t reply = 0;
  screen::ShowMessage(lib.con,
                      "CheckDataFiles looks in the current directory,|" +
                          Cp437FromUtf8(directory).substr(0, 76) +
                          "||for KVARHELP.DAT and KVARINFO.DAT, and gives a missing KVARDB.DAT,"
                          "|KVARNDX.DAT or KVARMEMO.DAT its shipped default by renaming"
                          "|KVARDB.DEF, KVARNDX.DEF or KVARMEMO.DEF to it.||Look there now?",
                      2, reply);
  if (reply != 1) return;
  int16_t available = 0;
  library::CheckDataFiles(lib, available);
  ShowResult(lib, "CheckDataFiles", "available", available);
}

void SamplePage(ScreenLibrary& lib) {
  int16_t reply = 0;
  library::PreparePrinter(lib, 1, reply);
  if (reply == 1) {
    try {
      std::string now;
      library::DateTimeText(lib, now);
      for (const std::string& line :
           {std::string("KVARNIX(tm) 2.1d: a page from the tour of kvarscreen"), now, std::string(),
            std::string("PreparePrinter opened the printer as file number 1;"),
            std::string("the tour printed these lines on it and closed it.")}) {
        library::PrintLine(lib, 1, line);
      }
      library::CloseFile(lib, 1);
    } catch (const library::RunTimeError&) {
      lib.dos.channels.Close(1);
      throw;
    }
  }
  ShowResult(lib, "PreparePrinter", "reply", reply);
}

}  // namespace

std::vector<TourStop> DosStops() {
  return {
      {"BackupCopyMenu: diskette copies", library::BackupCopyMenu},
      {"ShowTextFile: the sample help", HelpSections},
      {"CheckDataFiles: this directory", DataFiles},
      {"PreparePrinter: a sample page", SamplePage},
      {"DosShell: a shell, EXIT returns", library::DosShell},
  };
}

}  // namespace jb::kvarscreen

#include "screen/library/data_files.h"

namespace jb::library {

void CheckDataFiles(ScreenLibrary& lib, int16_t& available) {
  static constexpr struct {
    const char* name;
    int16_t bit;
  } kTextFiles[] = {{"KVARHELP.DAT", 1}, {"KVARINFO.DAT", 2}};
  dosfile::FileRoutines& files = lib.dos.routines;
  available = 0;
  for (const auto& text_file : kTextFiles) {
    if (files.FileExists(text_file.name) != 0) available |= text_file.bit;
  }
  for (const std::string base : {"KVARDB", "KVARNDX", "KVARMEMO"}) {
    if (files.FileExists(base + ".DAT") == 0 && files.FileExists(base + ".DEF") != 0) {
      files.RenameFile(base + ".DEF", base + ".DAT");
    }
  }
}

}  // namespace jb::library

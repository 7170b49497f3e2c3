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
  // A table and its index are put in place together or not at all: the shipped index
  // beside the user's own table (or the shipped table beside the user's index) would
  // name records of another table.
  const auto missing = [&](const char* name) { return files.FileExists(name) == 0; };
  if (missing("KVARDB.DAT") && missing("KVARNDX.DAT") && !missing("KVARDB.DEF") &&
      !missing("KVARNDX.DEF")) {
    files.RenameFile("KVARDB.DEF", "KVARDB.DAT");
    if (files.FileError == 0) {
      files.RenameFile("KVARNDX.DEF", "KVARNDX.DAT");
      if (const int16_t failed = files.FileError; failed != 0) {
        files.RenameFile("KVARDB.DAT", "KVARDB.DEF");  // as it was
        files.FileError = failed;
      }
    }
  }
  if (missing("KVARMEMO.DAT") && !missing("KVARMEMO.DEF")) {
    files.RenameFile("KVARMEMO.DEF", "KVARMEMO.DAT");
  }
}

}  // namespace jb::library

#pragma once

#include "dosfile/program_files.h"
#include "pc/basic/file_channels.h"
#include "pc/outside/posix_printer.h"
#include "pc/outside/posix_programs.h"
#include "screen/console/program_screen.h"
#include "screen/library/screen_library.h"

namespace jb::library {

// Everything a program of the product needs to call the library, made on a backend: the
// PC, its console and display (console::ProgramScreen), DOS on the real files of the
// current directory, those that were there only read (dosfile::ProgramFiles), with
// Linux's printer and programs, and the library itself. The waits of the printer, the
// files and the programs answer the stop signals the backend hears. One per program; it
// is not copied or moved.
struct ProgramPc : console::ProgramScreen, dosfile::ProgramFiles {
  explicit ProgramPc(pc::Backend& backend)
      : ProgramScreen(backend),
        printer(&backend.Stops()),
        programs(&backend.Stops()),
        channels(files, printer, &backend.Stops()) {}

  pc::PosixPrinter printer;
  pc::PosixPrograms programs;
  pc::FileChannels channels;
  DosServices services{routines, channels, programs};
  ScreenLibrary lib{con, display, services};
};

}  // namespace jb::library

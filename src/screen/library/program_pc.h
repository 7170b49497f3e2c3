#pragma once

#include "dosfile/file_routines.h"
#include "pc/basic/file_channels.h"
#include "pc/dos/dos.h"
#include "pc/files/existing_files_read_only.h"
#include "pc/files/posix_file_system.h"
#include "pc/machine/machine.h"
#include "pc/outside/posix_printer.h"
#include "pc/outside/posix_programs.h"
#include "screen/console/console.h"
#include "screen/console/display.h"
#include "screen/library/screen_library.h"

namespace jb::library {

// Everything a program of the product needs to call the library, made on a backend: the
// PC (a colour or a monochrome adapter, as the backend can show), its console and
// display, DOS on the real files of the current directory (those that were there are
// only read) with Linux's printer and programs, and the library itself. The waits of the
// printer, the files and the programs answer the stop signals the backend hears. One per program;
// it is not copied or moved.
struct ProgramPc {
  explicit ProgramPc(pc::Backend& backend)
      : machine(backend, backend.HasColours() ? pc::ColourTerminalAdapter()
                                              : pc::MonochromeTerminalAdapter()),
        printer(&backend.Stops()),
        programs(&backend.Stops()),
        channels(files, printer, &backend.Stops()) {}
  ProgramPc(const ProgramPc&) = delete;
  ProgramPc& operator=(const ProgramPc&) = delete;

  pc::Machine machine;
  console::Console con{machine};
  console::Display display{machine};
  pc::PosixFileSystem posix_files;
  pc::ExistingFilesReadOnly files{posix_files};
  pc::Dos dos{files};
  dosfile::FileRoutines routines{dos};
  pc::PosixPrinter printer;
  pc::PosixPrograms programs;
  pc::FileChannels channels;
  DosServices services{routines, channels, programs};
  ScreenLibrary lib{con, display, services};
};

}  // namespace jb::library

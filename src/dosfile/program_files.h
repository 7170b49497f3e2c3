#pragma once

#include "dosfile/file_routines.h"
#include "pc/dos/dos.h"
#include "pc/files/existing_files_read_only.h"
#include "pc/files/posix_file_system.h"

namespace jb::dosfile {

// The files of a program of the product: the system's, of which those that were there
// before are only ever read (`files`, what everything else goes through), DOS over them
// and the file routines. One per program; it is not copied or moved.
struct ProgramFiles {
  // Guarded: the program hands its bus errors to pc::EndGuardedCopy, so the files that
  // are read in bulk may be read from mappings of them.
  explicit ProgramFiles(pc::BusErrors bus_errors = pc::BusErrors::Unguarded) : system(bus_errors) {}
  ProgramFiles(const ProgramFiles&) = delete;
  ProgramFiles& operator=(const ProgramFiles&) = delete;

  pc::PosixFileSystem system;
  pc::ExistingFilesReadOnly files{system};
  pc::Dos dos{files};
  FileRoutines routines{dos};
};

}  // namespace jb::dosfile

/*
 * Forwards calls to the inner file system and keeps the set of names created through it, which
 * decides whether a file may be opened for writing or given another owner or permissions. Create,
 * remove and rename change the set only after the inner call succeeded.
 */
#include "pc/files/existing_files_read_only.h"

#include <cerrno>

namespace jb::pc {

int ExistingFilesReadOnly::Open(const std::string& name, OpenMode mode,
                                std::unique_ptr<File>& file) {
  switch (mode) {
    case OpenMode::ReadOnly:
      break;
    case OpenMode::ReadWrite:
      // Names match letter for letter: one created as "A.DAT" is refused as "a.dat".
      if (!Created(name)) return EACCES;
      break;
    case OpenMode::CreateNew:
    case OpenMode::CreateReplace:
      if (const int err = inner_.Open(name, mode, file); err != 0) return err;
      created_.insert(name);
      return 0;
  }
  return inner_.Open(name, mode, file);
}

int ExistingFilesReadOnly::Remove(const std::string& name) {
  const int err = inner_.Remove(name);
  if (err == 0) created_.erase(name);
  return err;
}

int ExistingFilesReadOnly::RenameNoReplace(const std::string& from, const std::string& to) {
  const int err = inner_.RenameNoReplace(from, to);
  // The right to write moves with the name; a file not created here gains none by being renamed.
  if (err == 0 && created_.erase(from) != 0) created_.insert(to);
  return err;
}

// Owners and permissions are the one change made to a file: only to one of ours.
int ExistingFilesReadOnly::GiveOwner(const std::string& from, const std::string& to) {
  if (!Created(to)) return EACCES;
  return inner_.GiveOwner(from, to);
}

int ExistingFilesReadOnly::CopyPermissions(const std::string& from, const std::string& to,
                                           int& access_list_error) {
  access_list_error = 0;
  if (!Created(to)) return EACCES;
  return inner_.CopyPermissions(from, to, access_list_error);
}

}  // namespace jb::pc

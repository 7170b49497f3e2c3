#pragma once

#include <set>
#include <string>

#include "pc/api.h"
#include "pc/files/file_system.h"

namespace jb::pc {

// Stands in front of another file system so that the files that were there before are
// only ever read: opening one for writing is refused with EACCES, as for a file without
// write permission (the database engine then opens it read-only). Only what was created
// through this object may be opened for writing.
class JB_API ExistingFilesReadOnly : public FileSystem {
 public:
  explicit ExistingFilesReadOnly(FileSystem& inner) : inner_(inner) {}

  int Open(const std::string& name, OpenMode mode, std::unique_ptr<File>& file) override;
  int Status(const std::string& name, FileStatus& status) override {
    return inner_.Status(name, status);
  }
  int Remove(const std::string& name) override;
  int RenameNoReplace(const std::string& from, const std::string& to) override;
  int List(const std::string& directory, std::vector<std::string>& names) override {
    return inner_.List(directory, names);
  }
  int LockDirectory(const std::string& directory, LockMode mode,
                    std::unique_ptr<File>& lock) override {
    return inner_.LockDirectory(directory, mode, lock);
  }
  int EntriesNamed(const std::string& name, std::vector<DirectoryEntry>& entries) override {
    return inner_.EntriesNamed(name, entries);
  }
  int GiveOwner(const std::string& from, const std::string& to) override;
  int CopyPermissions(const std::string& from, const std::string& to,
                      int& access_list_error) override;
  int SyncDirectory(const std::string& directory) override {
    return inner_.SyncDirectory(directory);
  }
  void SetCreatePermissions(uint32_t permissions) override {
    inner_.SetCreatePermissions(permissions);
  }

 private:
  bool Created(const std::string& name) const { return created_.count(name) != 0; }

  FileSystem& inner_;
  std::set<std::string> created_;  // as the names were passed
};

}  // namespace jb::pc

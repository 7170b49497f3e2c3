#pragma once

#include <cstdint>
#include <string>

#include "pc/api.h"
#include "pc/files/file_system.h"
#include "pc/files/mapped_reads.h"

namespace jb::pc {

// The real files. Each name passes through DosNameToPath, then the letter-case look-up
// of FileSystem, for every directory on the way too; a name that is written is exact in
// its last part only. A file without write permission is read-only for every user, root
// included: it is not opened for writing, replaced or removed. Its files' reads come from
// a mapping when asked for (File::MapForReads), but only where the program guards the
// copies against bus errors.
class JB_API PosixFileSystem : public FileSystem {
 public:
  explicit PosixFileSystem(BusErrors bus_errors = BusErrors::Unguarded) : bus_errors_(bus_errors) {}
  int Open(const std::string& name, OpenMode mode, std::unique_ptr<File>& file) override;
  int Status(const std::string& name, FileStatus& status) override;
  int Remove(const std::string& name) override;
  int RenameNoReplace(const std::string& from, const std::string& to) override;
  int List(const std::string& directory, std::vector<std::string>& names) override;
  int LockDirectory(const std::string& directory, LockMode mode,
                    std::unique_ptr<File>& lock) override;
  int EntriesNamed(const std::string& name, std::vector<DirectoryEntry>& entries) override;
  int GiveOwner(const std::string& from, const std::string& to) override;
  int CopyPermissions(const std::string& from, const std::string& to,
                      int& access_list_error) override;
  int SyncDirectory(const std::string& directory) override;
  void SetCreatePermissions(uint32_t permissions) override { create_permissions_ = permissions; }

 private:
  enum class NameUse { Read, Written };
  int Resolve(const std::string& name, NameUse use, std::string& path);
  int ResolveDirectory(const std::string& directory, std::string& path);  // "" is "."
  struct OwnerGiven;
  int OpenGivingOwner(const std::string& from, const std::string& to, OwnerGiven& given);

  BusErrors bus_errors_;
  uint32_t create_permissions_ = 0666;
};

}  // namespace jb::pc

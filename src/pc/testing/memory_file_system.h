#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "pc/files/file_system.h"

namespace jb::pc {

// Files held in memory under their exact names, for tests and the fuzzers. Each file's
// bytes have a lock of their own. The names are the thread's that uses the file system.
class MemoryFileSystem : public FileSystem {
 public:
  using Bytes = std::string;
  void Put(const std::string& name, Bytes bytes) {
    contents_[name] = std::make_shared<Contents>(std::move(bytes));
  }
  bool Has(const std::string& name) const { return contents_.count(name) != 0; }
  Bytes Get(const std::string& name) const;

  int Open(const std::string& name, OpenMode mode, std::unique_ptr<File>& file) override;
  int Status(const std::string& name, FileStatus& status) override;
  int Remove(const std::string& name) override;
  int RenameNoReplace(const std::string& from, const std::string& to) override;
  int SyncDirectory(const std::string&) override { return 0; }
  int List(const std::string& directory, std::vector<std::string>& names) override;
  int LockDirectory(const std::string& directory, LockMode mode,
                    std::unique_ptr<File>& lock) override;
  int EntriesNamed(const std::string& name, std::vector<DirectoryEntry>& entries) override;
  int GiveOwner(const std::string& from, const std::string& to) override;
  int CopyPermissions(const std::string& from, const std::string& to,
                      int& access_list_error) override;
  void SetCreatePermissions(uint32_t) override {}  // the files have no permissions

  // A file's bytes, and the lock that every read and change of them holds.
  struct Contents {
    explicit Contents(Bytes b = {}) : bytes(std::move(b)) {}
    std::mutex mutex;
    Bytes bytes;
  };

 private:
  std::map<std::string, std::shared_ptr<Contents>> contents_;  // by exact name
};

}  // namespace jb::pc

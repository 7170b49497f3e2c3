#pragma once

#include <cstdint>

#include "pc/dos/file_system.h"

namespace jb::pc {

// Stands in front of another file system and makes chosen calls fail, for tests. Every
// call of the file system and of the files it opened counts as one operation.
class FaultInjectingFileSystem : public FileSystem {
 public:
  explicit FaultInjectingFileSystem(FileSystem& inner) : inner_(inner) {}

  // The n-th operation from now on (1 is the next) fails with error and does nothing.
  void FailOperation(uint64_t n, int error) { Arm(n, error, false); }
  // Every operation from the n-th on fails (a device that went away).
  void FailFrom(uint64_t n, int error) { Arm(n, error, true); }
  // Writes stop: from the n-th operation on, writes report success but change nothing,
  // as if the machine had stopped there.
  void StopWritingFrom(uint64_t n) { stop_writes_at_ = count_ + n; }
  void Clear() {
    fail_at_ = 0;
    stop_writes_at_ = 0;
  }
  // Syncs succeed without reaching the disk: for tests that run many merges.
  bool skip_syncs = false;
  uint64_t Operations() const { return count_; }

  // Counts one operation; returns the error it is to fail with, or 0.
  int Next();
  bool WritesStopped() const { return stop_writes_at_ != 0 && count_ >= stop_writes_at_; }

  int Open(const std::string& name, OpenMode mode, std::unique_ptr<File>& file) override;
  int Status(const std::string& name, FileStatus& status) override;
  int Remove(const std::string& name) override;
  int RenameNoReplace(const std::string& from, const std::string& to) override;
  int List(const std::string& directory, std::vector<std::string>& names) override;
  int LockDirectory(const std::string& directory, std::unique_ptr<File>& lock) override;
  int EntriesNamed(const std::string& name, std::vector<DirectoryEntry>& entries) override;
  int CopyPermissions(const std::string& from, const std::string& to) override;
  int SyncDirectory(const std::string& directory) override;

 private:
  void Arm(uint64_t n, int error, bool sticky) {
    fail_at_ = count_ + n;
    error_ = error;
    sticky_ = sticky;
  }
  FileSystem& inner_;
  uint64_t count_ = 0;
  uint64_t fail_at_ = 0;
  uint64_t stop_writes_at_ = 0;
  int error_ = 0;
  bool sticky_ = false;
};

}  // namespace jb::pc

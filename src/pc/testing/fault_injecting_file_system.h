#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "pc/files/file_system.h"

namespace jb::pc {

// What a power failure does to what had not reached the disk.
enum class UnsyncedData {
  Lost,  // every byte written since the file's last sync is gone
  Torn,  // of the pages changed since the last sync, every second one keeps its old bytes
};
enum class UnsyncedNames {
  Lost,  // creates, removes and renames since their directory's last sync are undone
  Kept,  // they reached the disk anyway (as a journal often writes them)
};

// Stands in front of another file system and makes chosen calls fail, for tests. Every
// call of the file system and of the files it opened counts as one operation, but for
// the hints that read and change nothing (MapForReads, StartWriteback). Each
// operation holds a lock for its whole length, so operations from two threads are
// counted, failed and crashed one after the other, in the order they come.
//
// It can also model a power failure, as SQLite's crash file system and LevelDB's
// fault-injection environment do: it remembers each file's bytes as of its last sync
// and the name changes since each directory's last sync, and a crash puts the files
// underneath back to what a disk would hold afterwards. Files are known by the names
// the program uses for them.
class FaultInjectingFileSystem : public FileSystem {
 public:
  explicit FaultInjectingFileSystem(FileSystem& inner) : inner_(inner) {}

  // The n-th operation from now on (1 is the next) fails with error and does nothing.
  void FailOperation(uint64_t n, int error) { Arm(n, error, false); }
  // Every operation from the n-th on fails (a device that went away).
  void FailFrom(uint64_t n, int error) { Arm(n, error, true); }
  // Writes stop: from the n-th operation on, writes report success but change nothing,
  // as if the machine had stopped there.
  void StopWritingFrom(uint64_t n) {
    const std::lock_guard guard(mutex_);
    stop_writes_at_ = count_ + n;
  }
  void Clear() {
    const std::lock_guard guard(mutex_);
    fail_at_ = 0;
    stop_writes_at_ = 0;
  }
  // Syncs succeed without reaching the disk: for tests that run many merges. The crash
  // model still counts them as syncs. Set before the files are used.
  bool skip_syncs = false;
  uint64_t Operations() const {
    const std::lock_guard guard(mutex_);
    return count_;
  }

  // From now on, remember what a crash would lose. Files opened before are not watched.
  void ModelCrashes(UnsyncedData data, UnsyncedNames names);
  // The n-th operation from now on does not happen: the power fails instead.
  void CrashAt(uint64_t n) {
    const std::lock_guard guard(mutex_);
    crash_at_ = count_ + n;
  }
  // The power fails now: the files are put back to what the disk holds, and every
  // operation after it fails with EIO and changes nothing.
  void Crash() {
    const std::lock_guard guard(mutex_);
    CrashNow();
  }
  bool Crashed() const {
    const std::lock_guard guard(mutex_);
    return crashed_;
  }

  int Open(const std::string& name, OpenMode mode, std::unique_ptr<File>& file) override;
  int Status(const std::string& name, FileStatus& status) override;
  int Remove(const std::string& name) override;
  int RenameNoReplace(const std::string& from, const std::string& to) override;
  int SyncDirectory(const std::string& directory) override;
  int List(const std::string& directory, std::vector<std::string>& names) override;
  int LockDirectory(const std::string& directory, LockMode mode,
                    std::unique_ptr<File>& lock) override;
  int EntriesNamed(const std::string& name, std::vector<DirectoryEntry>& entries) override;
  int GiveOwner(const std::string& from, const std::string& to) override;
  int CopyPermissions(const std::string& from, const std::string& to,
                      int& access_list_error) override;
  // Not an operation: it changes nothing on the disk.
  void SetCreatePermissions(uint32_t permissions) override {
    const std::lock_guard guard(mutex_);
    inner_.SetCreatePermissions(permissions);
  }

 private:
  class CountedFile;
  // A file that the crash model watches.
  struct Watched {
    std::optional<std::string> synced;  // its bytes at its last sync, while it has changed
  };
  // A create, remove or rename whose directories (one, or two for a move) are not synced.
  struct NameChange {
    enum class Kind { Created, Removed, Renamed } kind;
    std::string name;   // the created or removed name, or the old name of a rename
    std::string other;  // the new name of a rename
    std::string bytes;  // what a removed file held on the disk
    std::vector<std::string> directories;
  };
  void Arm(uint64_t n, int error, bool sticky) {
    const std::lock_guard guard(mutex_);
    fail_at_ = count_ + n;
    error_ = error;
    sticky_ = sticky;
  }
  // What follows runs with the lock held.
  // Counts one operation; returns the error it is to fail with, or 0.
  int Next();
  bool WritesStopped() const {
    return crashed_ || (stop_writes_at_ != 0 && count_ >= stop_writes_at_);
  }
  void CrashNow();
  std::shared_ptr<Watched> Watch(const std::string& name);
  // Keeps what the disk holds of a watched file before its first change since a sync.
  void BeforeChange(Watched& watched, File& file);
  void NoteChange(NameChange change);
  int ReadWhole(const std::string& name, std::string& bytes);
  int WriteWhole(const std::string& name, OpenMode mode, const std::string& bytes);
  void UndoNameChange(const NameChange& change);

  FileSystem& inner_;
  mutable std::mutex mutex_;
  uint64_t count_ = 0;
  uint64_t fail_at_ = 0;
  uint64_t stop_writes_at_ = 0;
  int error_ = 0;
  bool sticky_ = false;

  bool modelling_ = false;
  UnsyncedData data_ = UnsyncedData::Lost;
  UnsyncedNames names_ = UnsyncedNames::Lost;
  uint64_t crash_at_ = 0;
  bool crashed_ = false;
  std::map<std::string, std::shared_ptr<Watched>> watched_;  // by current name
  std::vector<NameChange> unsynced_names_;                   // in the order they were made
};

}  // namespace jb::pc

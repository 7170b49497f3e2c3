/*
 * Each call takes the lock, lets Next() count it and perhaps fail it, and only then reaches the
 * inner file system. Once ModelCrashes is on, changes leave two records: a Watched entry holds a
 * file's bytes from before its first change since a sync, and unsynced_names_ lists creates,
 * removes and renames in order. Successful syncs drop these records, and CrashNow plays what is
 * left of them back onto the inner files. The mutex is not recursive, so the helpers work on
 * inner_ directly and must not call this class's public methods.
 */
#include "pc/testing/fault_injecting_file_system.h"

#include <algorithm>
#include <cerrno>

#include "pc/files/dos_name.h"

namespace jb::pc {
namespace {

// The smallest unit a disk writes whole: a sector, and the index's page.
constexpr size_t kTornPage = 512;

// A directory as one key: "" for the current one, no slash at the end.
std::string DirectoryKey(std::string directory) {
  // Changes are filed and looked up under this one form, so that plain string comparison matches
  // them: "A\B\" becomes "A/B", and "." and "" are the same key. A lone "/" stays as it is.
  std::replace(directory.begin(), directory.end(), '\\', '/');
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  return directory == "." ? "" : directory;
}

std::string DirectoryOf(std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  std::string directory, last;
  SplitDirectory(name, directory, last);
  return DirectoryKey(directory);
}

// What a torn write leaves: the new length, and of the pages that changed, the first,
// third, fifth ... with their new bytes and the others with their old ones.
std::string Tear(const std::string& before, const std::string& now) {
  // With 1536 old bytes of A and 2048 new bytes of B, the pages at 0 and 1024 keep B, the one at
  // 512 goes back to A, and the one at 1536 becomes zeros because the old file had nothing there.
  // Unchanged pages are skipped without flipping the turn, so a single changed page always
  // survives.
  std::string result = now;
  bool lose = false;
  for (size_t at = 0; at < result.size(); at += kTornPage) {
    const size_t n = std::min(kTornPage, result.size() - at);
    std::string old = at < before.size() ? before.substr(at, n) : std::string();
    // The old page may be short or absent where the file has grown. Zeros bring it to n bytes, so
    // that putting it back leaves the length alone.
    old.resize(n, '\0');
    if (result.compare(at, n, old) == 0) continue;
    if (lose) result.replace(at, n, old);
    lose = !lose;
  }
  return result;
}

// All of a file's bytes; those that came before a failed read.
int ReadContents(File& file, std::string& bytes) {
  bytes.clear();
  uint64_t size = 0;
  if (const int err = file.Size(size); err != 0) return err;
  bytes.resize(size);
  size_t got = 0;
  const int err = file.ReadAt(bytes.data(), bytes.size(), 0, got);
  // Cuts the buffer to what was really read, so the zeros of the first resize never pass for file
  // contents.
  bytes.resize(got);
  return err;
}

}  // namespace

// An open file that shares its owner's lock, counter and crash state, so the file system must
// outlive it. Its Watched entry is shared with the owner's map, which lets a snapshot taken here
// be found at a crash, even after the file has been renamed.
class FaultInjectingFileSystem::CountedFile : public File {
 public:
  CountedFile(FaultInjectingFileSystem& owner, std::unique_ptr<File> inner,
              std::shared_ptr<Watched> watched)
      : owner_(owner), inner_(std::move(inner)), watched_(std::move(watched)) {}

  int ReadAt(void* data, size_t size, uint64_t offset, size_t& got) override {
    const std::lock_guard guard(owner_.mutex_);
    got = 0;
    if (const int err = owner_.Next(); err != 0) return err;
    return inner_->ReadAt(data, size, offset, got);
  }
  // Not an operation: it changes nothing and reads nothing.
  bool MapForReads() override {
    const std::lock_guard guard(owner_.mutex_);
    return inner_->MapForReads();
  }
  int WriteAt(const void* data, size_t size, uint64_t offset) override {
    const std::lock_guard guard(owner_.mutex_);
    if (const int err = owner_.Next(); err != 0) return err;
    // Next() has already counted this write, so StopWritingFrom(1) swallows the very next one. An
    // error armed for the same operation is still returned, as it is checked first.
    if (owner_.WritesStopped()) return 0;
    // Must come before the write, as it reads the old bytes back from the inner file.
    if (watched_ != nullptr) owner_.BeforeChange(*watched_, *inner_);
    return inner_->WriteAt(data, size, offset);
  }
  int Sync() override {
    const std::lock_guard guard(owner_.mutex_);
    if (const int err = owner_.Next(); err != 0) return err;
    const int err = owner_.skip_syncs ? 0 : inner_->Sync();
    // Without a snapshot, the file's present bytes count as being on the disk, and the next write
    // takes a new one. A failed sync keeps the old snapshot, so a crash still loses those writes.
    if (err == 0 && watched_ != nullptr) watched_->synced.reset();
    return err;
  }
  void StartWriteback(uint64_t offset, uint64_t size) override {
    const std::lock_guard guard(owner_.mutex_);
    // The hint is not counted, so Next() cannot hold it back after a crash; WritesStopped() does
    // that here.
    if (!owner_.WritesStopped()) inner_->StartWriteback(offset, size);
  }
  int Size(uint64_t& size) override {
    const std::lock_guard guard(owner_.mutex_);
    if (const int err = owner_.Next(); err != 0) return err;
    return inner_->Size(size);
  }
  int Truncate(uint64_t size) override {
    const std::lock_guard guard(owner_.mutex_);
    if (const int err = owner_.Next(); err != 0) return err;
    if (owner_.WritesStopped()) return 0;
    if (watched_ != nullptr) owner_.BeforeChange(*watched_, *inner_);
    return inner_->Truncate(size);
  }
  int Close() override {
    const std::lock_guard guard(owner_.mutex_);
    // The descriptor is released even when the close is made to fail.
    const int err = owner_.Next();
    const int inner_err = inner_->Close();
    return err != 0 ? err : inner_err;
  }

 private:
  FaultInjectingFileSystem& owner_;
  std::unique_ptr<File> inner_;
  std::shared_ptr<Watched> watched_;  // null when the crash model does not watch it
};

// A crash wins over an armed error, and it happens inside the call that reaches it, before that
// call touches the inner files. The thresholds are absolute counts: after 10 operations,
// FailOperation(3) sets fail_at_ to 13, so only number 13 fails, while FailFrom(3) fails 13 and
// all later ones until cleared or armed anew.
int FaultInjectingFileSystem::Next() {
  ++count_;
  if (crashed_) return EIO;
  if (crash_at_ != 0 && count_ == crash_at_) {
    CrashNow();
    return EIO;
  }
  if (fail_at_ == 0) return 0;
  if (count_ == fail_at_ || (sticky_ && count_ > fail_at_)) return error_;
  return 0;
}

void FaultInjectingFileSystem::ModelCrashes(UnsyncedData data, UnsyncedNames names) {
  const std::lock_guard guard(mutex_);
  modelling_ = true;
  data_ = data;
  names_ = names;
}

// Gives back the existing entry if there is one, so that several opens of a name share one
// snapshot.
std::shared_ptr<FaultInjectingFileSystem::Watched> FaultInjectingFileSystem::Watch(
    const std::string& name) {
  std::shared_ptr<Watched>& watched = watched_[name];
  if (watched == nullptr) watched = std::make_shared<Watched>();
  return watched;
}

void FaultInjectingFileSystem::BeforeChange(Watched& watched, File& file) {
  // Only the first change since a sync counts; a later snapshot would hold bytes that never
  // reached the disk.
  if (watched.synced) return;
  std::string bytes;
  if (ReadContents(file, bytes) != 0) bytes.clear();
  watched.synced = std::move(bytes);
}

void FaultInjectingFileSystem::NoteChange(NameChange change) {
  change.directories.push_back(DirectoryOf(change.name));
  // A move between directories waits for both. After A/X is renamed to B/X, syncing A alone leaves
  // the change open to being undone.
  if (change.kind == NameChange::Kind::Renamed &&
      DirectoryOf(change.other) != DirectoryOf(change.name)) {
    change.directories.push_back(DirectoryOf(change.other));
  }
  unsynced_names_.push_back(std::move(change));
}

int FaultInjectingFileSystem::ReadWhole(const std::string& name, std::string& bytes) {
  std::unique_ptr<File> file;
  if (const int err = inner_.Open(name, OpenMode::ReadOnly, file); err != 0) return err;
  const int err = ReadContents(*file, bytes);
  file->Close();
  return err;
}

int FaultInjectingFileSystem::WriteWhole(const std::string& name, OpenMode mode,
                                         const std::string& bytes) {
  std::unique_ptr<File> file;
  if (const int err = inner_.Open(name, mode, file); err != 0) return err;
  int err = file->WriteAt(bytes.data(), bytes.size(), 0);
  // The write starts at 0 and leaves any longer tail in place: putting 3 bytes back over 5 needs
  // the cut to 3.
  if (err == 0) err = file->Truncate(bytes.size());
  const int close_err = file->Close();
  return err != 0 ? err : close_err;
}

void FaultInjectingFileSystem::UndoNameChange(const NameChange& change) {
  switch (change.kind) {
    case NameChange::Kind::Created:
      inner_.Remove(change.name);
      break;
    case NameChange::Kind::Removed:
      WriteWhole(change.name, OpenMode::CreateNew, change.bytes);
      break;
    case NameChange::Kind::Renamed:
      inner_.RenameNoReplace(change.other, change.name);
      break;
  }
}

void FaultInjectingFileSystem::CrashNow() {
  if (crashed_) return;
  // Without the model, a crash only makes later operations fail; the files stay as they are.
  crashed_ = true;
  if (!modelling_) return;
  // The bytes first, under the names the files have now; then the names.
  for (const auto& [name, watched] : watched_) {
    if (!watched->synced) continue;
    std::string now;
    // If the present bytes cannot be read there is nothing to tear, and the whole snapshot is put
    // back instead.
    if (data_ == UnsyncedData::Torn && ReadWhole(name, now) == 0) {
      WriteWhole(name, OpenMode::ReadWrite, Tear(*watched->synced, now));
    } else {
      WriteWhole(name, OpenMode::ReadWrite, *watched->synced);
    }
  }
  if (names_ == UnsyncedNames::Lost) {
    // Newest first, so that each undo finds the names as its change left them. If X was removed
    // and then created again, the new X must go before the old one can be recreated with
    // CreateNew.
    for (auto it = unsynced_names_.rbegin(); it != unsynced_names_.rend(); ++it) {
      UndoNameChange(*it);
    }
  }
  watched_.clear();
  unsynced_names_.clear();
}

int FaultInjectingFileSystem::Open(const std::string& name, OpenMode mode,
                                   std::unique_ptr<File>& file) {
  const std::lock_guard guard(mutex_);
  if (const int err = Next(); err != 0) return err;
  const bool watch = modelling_ && mode != OpenMode::ReadOnly;
  bool creates = mode == OpenMode::CreateNew;
  if (watch && mode == OpenMode::CreateReplace) {
    FileStatus status;
    // Asks the inner file system directly, so the check is not counted as an operation. Any
    // failure is taken to mean that the name is new.
    creates = inner_.Status(name, status) != 0;
    if (!creates) {
      // The truncation is a change like any write: the disk still holds the old bytes.
      std::shared_ptr<Watched> watched = Watch(name);
      std::string bytes;
      // Has to happen before the open below, which empties the file.
      if (!watched->synced && ReadWhole(name, bytes) == 0) watched->synced = std::move(bytes);
    }
  }
  std::unique_ptr<File> inner;
  if (const int err = inner_.Open(name, mode, inner); err != 0) return err;
  std::shared_ptr<Watched> watched;
  if (watch) {
    if (creates) {
      // The empty snapshot says that none of the new file's bytes are on the disk yet. If the
      // crash keeps names but loses data, the file is left there with length 0.
      watched_[name] = std::make_shared<Watched>(Watched{std::string()});
      NoteChange({NameChange::Kind::Created, name, "", "", {}});
    }
    watched = Watch(name);
  }
  file = std::make_unique<CountedFile>(*this, std::move(inner), std::move(watched));
  return 0;
}

int FaultInjectingFileSystem::Status(const std::string& name, FileStatus& status) {
  const std::lock_guard guard(mutex_);
  if (const int err = Next(); err != 0) return err;
  return inner_.Status(name, status);
}

int FaultInjectingFileSystem::Remove(const std::string& name) {
  const std::lock_guard guard(mutex_);
  if (const int err = Next(); err != 0) return err;
  std::string bytes;  // what the disk holds of it, should the removal be lost
  if (modelling_) {
    const auto it = watched_.find(name);
    // A snapshot means the file has changed since its last sync, so the disk holds the snapshot
    // and not the present bytes. Otherwise the present bytes are read, while the name still
    // exists.
    if (it != watched_.end() && it->second->synced) {
      bytes = *it->second->synced;
    } else {
      ReadWhole(name, bytes);
    }
  }
  if (const int err = inner_.Remove(name); err != 0) return err;
  if (modelling_) {
    // A crash must not write to this name through the old entry; the bytes now travel with the
    // name change.
    watched_.erase(name);
    NoteChange({NameChange::Kind::Removed, name, "", std::move(bytes), {}});
  }
  return 0;
}

int FaultInjectingFileSystem::RenameNoReplace(const std::string& from, const std::string& to) {
  const std::lock_guard guard(mutex_);
  if (const int err = Next(); err != 0) return err;
  if (const int err = inner_.RenameNoReplace(from, to); err != 0) return err;
  if (modelling_) {
    if (const auto it = watched_.find(from); it != watched_.end()) {
      // The same entry moves to the new name, so files still open on it keep their snapshot and
      // CrashNow writes under the current name.
      watched_[to] = it->second;
      watched_.erase(from);
    }
    NoteChange({NameChange::Kind::Renamed, from, to, "", {}});
  }
  return 0;
}

int FaultInjectingFileSystem::SyncDirectory(const std::string& directory) {
  const std::lock_guard guard(mutex_);
  if (const int err = Next(); err != 0) return err;
  if (!skip_syncs) {
    if (const int err = inner_.SyncDirectory(directory); err != 0) return err;
  }
  if (modelling_) {
    const std::string key = DirectoryKey(directory);
    for (NameChange& change : unsynced_names_) {
      // Reached only after a successful sync. A change is dropped once its last directory is gone
      // from the list, and from then on a crash cannot undo it.
      std::erase(change.directories, key);
    }
    std::erase_if(unsynced_names_, [](const NameChange& c) { return c.directories.empty(); });
  }
  return 0;
}

int FaultInjectingFileSystem::List(const std::string& directory, std::vector<std::string>& names) {
  const std::lock_guard guard(mutex_);
  if (const int err = Next(); err != 0) return err;
  return inner_.List(directory, names);
}

int FaultInjectingFileSystem::LockDirectory(const std::string& directory, LockMode mode,
                                            std::unique_ptr<File>& lock) {
  const std::lock_guard guard(mutex_);
  if (const int err = Next(); err != 0) return err;
  // The lock is handed out unwrapped, so calls on it are neither counted nor made to fail.
  return inner_.LockDirectory(directory, mode, lock);
}

int FaultInjectingFileSystem::EntriesNamed(const std::string& name,
                                           std::vector<DirectoryEntry>& entries) {
  const std::lock_guard guard(mutex_);
  if (const int err = Next(); err != 0) return err;
  return inner_.EntriesNamed(name, entries);
}

int FaultInjectingFileSystem::GiveOwner(const std::string& from, const std::string& to) {
  const std::lock_guard guard(mutex_);
  if (const int err = Next(); err != 0) return err;
  return inner_.GiveOwner(from, to);
}

int FaultInjectingFileSystem::CopyPermissions(const std::string& from, const std::string& to,
                                              int& access_list_error) {
  const std::lock_guard guard(mutex_);
  // Cleared before Next(), so that an injected failure does not leave the caller an old value.
  access_list_error = 0;
  if (const int err = Next(); err != 0) return err;
  return inner_.CopyPermissions(from, to, access_list_error);
}

}  // namespace jb::pc

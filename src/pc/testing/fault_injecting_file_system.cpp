#include "pc/testing/fault_injecting_file_system.h"

namespace jb::pc {
namespace {

class FaultInjectingFile : public File {
 public:
  FaultInjectingFile(FaultInjectingFileSystem& owner, std::unique_ptr<File> inner)
      : owner_(owner), inner_(std::move(inner)) {}

  int ReadAt(void* data, size_t size, uint64_t offset, size_t& got) override {
    got = 0;
    if (const int err = owner_.Next(); err != 0) return err;
    return inner_->ReadAt(data, size, offset, got);
  }
  int WriteAt(const void* data, size_t size, uint64_t offset) override {
    if (const int err = owner_.Next(); err != 0) return err;
    if (owner_.WritesStopped()) return 0;
    return inner_->WriteAt(data, size, offset);
  }
  int Sync() override {
    if (const int err = owner_.Next(); err != 0) return err;
    return owner_.skip_syncs ? 0 : inner_->Sync();
  }
  void StartWriteback(uint64_t offset, uint64_t size) override {
    if (!owner_.WritesStopped()) inner_->StartWriteback(offset, size);
  }
  int Size(uint64_t& size) override {
    if (const int err = owner_.Next(); err != 0) return err;
    return inner_->Size(size);
  }
  int Truncate(uint64_t size) override {
    if (const int err = owner_.Next(); err != 0) return err;
    if (owner_.WritesStopped()) return 0;
    return inner_->Truncate(size);
  }
  int Close() override {
    // The descriptor is released even when the close is made to fail.
    const int err = owner_.Next();
    const int inner_err = inner_->Close();
    return err != 0 ? err : inner_err;
  }

 private:
  FaultInjectingFileSystem& owner_;
  std::unique_ptr<File> inner_;
};

}  // namespace

int FaultInjectingFileSystem::Next() {
  ++count_;
  if (fail_at_ == 0) return 0;
  if (count_ == fail_at_ || (sticky_ && count_ > fail_at_)) return error_;
  return 0;
}

int FaultInjectingFileSystem::Open(const std::string& name, OpenMode mode,
                                   std::unique_ptr<File>& file) {
  if (const int err = Next(); err != 0) return err;
  std::unique_ptr<File> inner;
  if (const int err = inner_.Open(name, mode, inner); err != 0) return err;
  file = std::make_unique<FaultInjectingFile>(*this, std::move(inner));
  return 0;
}

int FaultInjectingFileSystem::Status(const std::string& name, FileStatus& status) {
  if (const int err = Next(); err != 0) return err;
  return inner_.Status(name, status);
}

int FaultInjectingFileSystem::Remove(const std::string& name) {
  if (const int err = Next(); err != 0) return err;
  return inner_.Remove(name);
}

int FaultInjectingFileSystem::RenameNoReplace(const std::string& from, const std::string& to) {
  if (const int err = Next(); err != 0) return err;
  return inner_.RenameNoReplace(from, to);
}

int FaultInjectingFileSystem::List(const std::string& directory, std::vector<std::string>& names) {
  if (const int err = Next(); err != 0) return err;
  return inner_.List(directory, names);
}

int FaultInjectingFileSystem::LockDirectory(const std::string& directory,
                                            std::unique_ptr<File>& lock) {
  if (const int err = Next(); err != 0) return err;
  return inner_.LockDirectory(directory, lock);
}

int FaultInjectingFileSystem::EntriesNamed(const std::string& name,
                                           std::vector<DirectoryEntry>& entries) {
  if (const int err = Next(); err != 0) return err;
  return inner_.EntriesNamed(name, entries);
}

int FaultInjectingFileSystem::CopyPermissions(const std::string& from, const std::string& to) {
  if (const int err = Next(); err != 0) return err;
  return inner_.CopyPermissions(from, to);
}

int FaultInjectingFileSystem::SyncDirectory(const std::string& directory) {
  if (const int err = Next(); err != 0) return err;
  return skip_syncs ? 0 : inner_.SyncDirectory(directory);
}

}  // namespace jb::pc

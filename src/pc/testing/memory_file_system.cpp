#include "pc/testing/memory_file_system.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace jb::pc {
namespace {

class MemoryFile : public File {
 public:
  explicit MemoryFile(std::shared_ptr<std::string> bytes) : bytes_(std::move(bytes)) {}
  int ReadAt(void* data, size_t size, uint64_t offset, size_t& got) override {
    got = 0;
    if (offset < bytes_->size()) {
      got = std::min<uint64_t>(size, bytes_->size() - offset);
      std::memcpy(data, bytes_->data() + offset, got);
    }
    return 0;
  }
  int WriteAt(const void* data, size_t size, uint64_t offset) override {
    if (offset + size > bytes_->size()) bytes_->resize(offset + size, '\0');
    std::memcpy(bytes_->data() + offset, data, size);
    return 0;
  }
  int Sync() override { return 0; }
  int Size(uint64_t& size) override {
    size = bytes_->size();
    return 0;
  }
  int Truncate(uint64_t size) override {
    bytes_->resize(size, '\0');
    return 0;
  }
  int Close() override { return 0; }

 private:
  std::shared_ptr<std::string> bytes_;
};

}  // namespace

int MemoryFileSystem::Open(const std::string& name, OpenMode mode, std::unique_ptr<File>& file) {
  auto it = contents_.find(name);
  switch (mode) {
    case OpenMode::ReadOnly:
    case OpenMode::ReadWrite:
      if (it == contents_.end()) return ENOENT;
      break;
    case OpenMode::CreateNew:
      if (it != contents_.end()) return EEXIST;
      it = contents_.emplace(name, std::make_shared<Bytes>()).first;
      break;
    case OpenMode::CreateReplace:
      if (it == contents_.end()) it = contents_.emplace(name, std::make_shared<Bytes>()).first;
      it->second->clear();
      break;
  }
  file = std::make_unique<MemoryFile>(it->second);
  return 0;
}

int MemoryFileSystem::Status(const std::string& name, FileStatus& status) {
  status = {};
  auto it = contents_.find(name);
  if (it == contents_.end()) return ENOENT;
  status.exists = true;
  status.writable = true;
  status.size = it->second->size();
  status.inode = reinterpret_cast<uintptr_t>(it->second.get());  // a name's own bytes
  status.permissions = 0666;
  return 0;
}

int MemoryFileSystem::Remove(const std::string& name) {
  return contents_.erase(name) != 0 ? 0 : ENOENT;
}

int MemoryFileSystem::RenameNoReplace(const std::string& from, const std::string& to) {
  auto it = contents_.find(from);
  if (it == contents_.end()) return ENOENT;
  if (contents_.count(to) != 0) return EEXIST;
  contents_[to] = it->second;
  contents_.erase(from);
  return 0;
}

int MemoryFileSystem::List(const std::string&, std::vector<std::string>& names) {
  names.clear();
  for (const auto& [name, bytes] : contents_) names.push_back(name);
  return 0;
}

int MemoryFileSystem::LockDirectory(const std::string&, std::unique_ptr<File>& lock) {
  lock = std::make_unique<MemoryFile>(std::make_shared<Bytes>());
  return 0;
}

int MemoryFileSystem::EntriesNamed(const std::string& name, std::vector<DirectoryEntry>& entries) {
  entries.clear();
  if (Has(name)) entries.push_back({name, EntryKind::File});
  return 0;
}

int MemoryFileSystem::CopyPermissions(const std::string& from, const std::string& to) {
  return Has(from) && Has(to) ? 0 : ENOENT;
}

}  // namespace jb::pc

/*
 * Keeps each file as a Contents object that the name map and the open files share. Opening hands
 * out a MemoryFile on that object, so all who have it open see the same bytes, and removing or
 * renaming a name leaves open files working. Each Contents has its own lock, but the map has none,
 * so calls that use names must not overlap between threads. Calls return 0 or an errno value.
 */
#include "pc/testing/memory_file_system.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace jb::pc {
namespace {

class MemoryFile : public File {
 public:
  explicit MemoryFile(std::shared_ptr<MemoryFileSystem::Contents> contents)
      : contents_(std::move(contents)) {}
  int ReadAt(void* data, size_t size, uint64_t offset, size_t& got) override {
    const std::lock_guard guard(contents_->mutex);
    const std::string& bytes = contents_->bytes;
    got = 0;
    // Reading at or past the end succeeds with got at 0. With 10 bytes, asking for 4 at offset 8
    // gives 2.
    if (offset < bytes.size()) {
      got = std::min<uint64_t>(size, bytes.size() - offset);
      std::memcpy(data, bytes.data() + offset, got);
    }
    return 0;
  }
  int WriteAt(const void* data, size_t size, uint64_t offset) override {
    const std::lock_guard guard(contents_->mutex);
    std::string& bytes = contents_->bytes;
    // Grows the file before the copy and fills a gap with zeros: writing 2 bytes at offset 10 of a
    // 4-byte file makes it 12 long, with zeros at 4 to 9.
    if (offset + size > bytes.size()) bytes.resize(offset + size, '\0');
    std::memcpy(bytes.data() + offset, data, size);
    return 0;
  }
  int Sync() override { return 0; }
  int Size(uint64_t& size) override {
    const std::lock_guard guard(contents_->mutex);
    size = contents_->bytes.size();
    return 0;
  }
  int Truncate(uint64_t size) override {
    const std::lock_guard guard(contents_->mutex);
    contents_->bytes.resize(size, '\0');
    return 0;
  }
  int Close() override { return 0; }

 private:
  std::shared_ptr<MemoryFileSystem::Contents> contents_;
};

}  // namespace

MemoryFileSystem::Bytes MemoryFileSystem::Get(const std::string& name) const {
  const auto it = contents_.find(name);
  // A missing file looks the same as an empty one here; Has() tells them apart.
  if (it == contents_.end()) return Bytes();
  const std::lock_guard guard(it->second->mutex);
  return it->second->bytes;
}

int MemoryFileSystem::Open(const std::string& name, OpenMode mode, std::unique_ptr<File>& file) {
  auto it = contents_.find(name);
  // Past this switch, `it` must point to an entry. The mode is not kept, so a file opened ReadOnly
  // accepts writes too.
  switch (mode) {
    case OpenMode::ReadOnly:
    case OpenMode::ReadWrite:
      if (it == contents_.end()) return ENOENT;
      break;
    case OpenMode::CreateNew:
      if (it != contents_.end()) return EEXIST;
      it = contents_.emplace(name, std::make_shared<Contents>()).first;
      break;
    case OpenMode::CreateReplace:
      if (it == contents_.end()) it = contents_.emplace(name, std::make_shared<Contents>()).first;
      {
        const std::lock_guard guard(it->second->mutex);
        // Emptied in place, so files already open on this name see it too. Put() instead swaps in
        // a new Contents and leaves them the old bytes.
        it->second->bytes.clear();
      }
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
  {
    const std::lock_guard guard(it->second->mutex);
    status.size = it->second->bytes.size();
  }
  // The address stays the same through a rename and differs between files that exist at the same
  // time.
  status.inode = reinterpret_cast<uintptr_t>(it->second.get());  // a name's own bytes
  status.permissions = 0666;
  status.open_to = 0666;
  return 0;
}

int MemoryFileSystem::Remove(const std::string& name) {
  return contents_.erase(name) != 0 ? 0 : ENOENT;
}

int MemoryFileSystem::RenameNoReplace(const std::string& from, const std::string& to) {
  auto it = contents_.find(from);
  if (it == contents_.end()) return ENOENT;
  // Renaming a file to its own name also ends here, with EEXIST.
  if (contents_.count(to) != 0) return EEXIST;
  contents_[to] = it->second;
  contents_.erase(from);
  return 0;
}

int MemoryFileSystem::List(const std::string&, std::vector<std::string>& names) {
  names.clear();
  // The directory is ignored: every name is listed, in the map's sorted order.
  for (const auto& [name, bytes] : contents_) names.push_back(name);
  return 0;
}

int MemoryFileSystem::LockDirectory(const std::string&, LockMode, std::unique_ptr<File>& lock) {
  // Each call gets a new file outside the map, so locks never conflict.
  lock = std::make_unique<MemoryFile>(std::make_shared<Contents>());
  return 0;
}

int MemoryFileSystem::EntriesNamed(const std::string& name, std::vector<DirectoryEntry>& entries) {
  entries.clear();
  if (Has(name)) entries.push_back({name, EntryKind::File});
  return 0;
}

int MemoryFileSystem::GiveOwner(const std::string& from, const std::string& to) {
  // There are no owners to change, so only the presence of both names is checked.
  return Has(from) && Has(to) ? 0 : ENOENT;
}

int MemoryFileSystem::CopyPermissions(const std::string& from, const std::string& to,
                                      int& access_list_error) {
  access_list_error = 0;
  return GiveOwner(from, to);
}

}  // namespace jb::pc

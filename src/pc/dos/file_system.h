#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace jb::pc {

// Every file access goes through these two interfaces. Results are 0 or an errno value.
// Names are DOS-style, relative to the current directory: see ResolveDosName.
class File {
 public:
  virtual ~File() = default;
  // Reads up to size bytes at offset; got tells how many came (fewer at the end).
  virtual int ReadAt(void* data, size_t size, uint64_t offset, size_t& got) = 0;
  virtual int WriteAt(const void* data, size_t size, uint64_t offset) = 0;
  virtual int Sync() = 0;
  // Asks for written bytes to go to the disk now, without waiting, so that a later Sync
  // has less left to do. Only a hint: a failure shows up at the Sync.
  virtual void StartWriteback(uint64_t /*offset*/, uint64_t /*size*/) {}
  virtual int Size(uint64_t& size) = 0;
  virtual int Truncate(uint64_t size) = 0;
  virtual int Close() = 0;
};

enum class OpenMode {
  ReadOnly,
  ReadWrite,
  CreateNew,      // fails with EEXIST when the name exists
  CreateReplace,  // truncates an existing file
};

struct FileStatus {
  bool exists = false;
  bool directory = false;
  bool writable = false;
  uint64_t size = 0;
  int64_t modified = 0;  // seconds since the epoch
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual int Open(const std::string& name, OpenMode mode, std::unique_ptr<File>& file) = 0;
  virtual int Status(const std::string& name, FileStatus& status) = 0;
  virtual int Remove(const std::string& name) = 0;
  // Never replaces an existing file (EEXIST).
  virtual int RenameNoReplace(const std::string& from, const std::string& to) = 0;
  // Makes the names in a directory ("" is the current one) durable: a create, remove or
  // rename may be lost in a power failure until its directory is synced.
  virtual int SyncDirectory(const std::string& directory) = 0;
  // The names in a directory ("" is the current one), without "." and "..".
  virtual int List(const std::string& directory, std::vector<std::string>& names) = 0;
  // An exclusive lock on a directory, held while the returned object lives (EWOULDBLOCK
  // when another process holds it).
  virtual int LockDirectory(const std::string& directory, std::unique_ptr<File>& lock) = 0;
};

}  // namespace jb::pc

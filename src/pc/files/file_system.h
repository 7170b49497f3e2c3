#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pc/api.h"

namespace jb::pc {

// Every file access goes through these two interfaces. Results are 0 or an errno value.
// Names are DOS-style, relative to the current directory: see FileSystem.
class JB_API File {
 public:
  virtual ~File() = default;
  // Reads up to size bytes at offset; got tells how many came (fewer at the end).
  virtual int ReadAt(void* data, size_t size, uint64_t offset, size_t& got) = 0;
  // Asks that reads come from a read-only mapping of the file, for a reader that reads
  // much of it: no system call a read. The mapping of a file open for writing covers it
  // as it grows. False where no mapping can be had (reads go on as before).
  virtual bool MapForReads() { return false; }
  virtual int WriteAt(const void* data, size_t size, uint64_t offset) = 0;
  virtual int Sync() = 0;
  // Asks for written bytes to go to the disk now, without waiting, so that a later Sync
  // has less left to do. Only a hint: a failure shows up at the Sync.
  virtual void StartWriteback(uint64_t /*offset*/, uint64_t /*size*/) {}
  virtual int Size(uint64_t& size) = 0;
  virtual int Truncate(uint64_t size) = 0;
  virtual int Close() = 0;
};

// Opening reads a name through the letter-case look-up; creating takes the exact name and
// never follows a link, so nothing is ever written through one.
enum class OpenMode {
  ReadOnly,
  ReadWrite,
  CreateNew,      // fails with EEXIST when the name exists
  CreateReplace,  // removes what has the name (only the name: a link, never its file)
};

// Who else may hold a directory's lock: nobody, or only those who share it too.
enum class LockMode { Exclusive, Shared };

// What a name leads to, links followed.
struct FileStatus {
  bool exists = false;
  bool directory = false;
  bool writable = false;
  uint64_t size = 0;
  int64_t modified = 0;              // seconds since the epoch
  int64_t modified_nanoseconds = 0;  // and the fraction of the second
  // Which file it is: two names with the same device and inode are one file.
  uint64_t device = 0;
  uint64_t inode = 0;
  uint32_t permissions = 0;  // the permission bits, 0777 at most
  // What the owner, the owning group and others may, as permission bits: where an access
  // ACL names more users or groups, the group bits are the owning group's own entry (those
  // of `permissions` are then the ACL's mask, what any of them may at most).
  uint32_t open_to = 0;
  uint32_t owner = 0;  // the user and the group it belongs to
  uint32_t group = 0;
  // Its status last changed (a write, a rename, a change of its permissions) then.
  int64_t changed = 0;
  int64_t changed_nanoseconds = 0;
};

// What a directory entry is, seen without following a link.
enum class EntryKind {
  File,          // a regular file, or a symbolic link that leads to one
  Directory,     // a directory, or a link that leads to one
  DanglingLink,  // a symbolic link that leads nowhere
  Other,         // a device, a pipe, a socket
};

struct DirectoryEntry {
  std::string name;  // as it stands in the directory
  EntryKind kind = EntryKind::File;
};

// Names that are read (opened, looked at, removed, the old name of a rename) are found
// in any letter case when the exact name is not there and exactly one entry differs from
// it only in case; two or more such entries and no exact one are an ambiguity (ENOTUNIQ),
// never a guess. Names that are written (created, the new name of a rename) are exact.
class JB_API FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual int Open(const std::string& name, OpenMode mode, std::unique_ptr<File>& file) = 0;
  virtual int Status(const std::string& name, FileStatus& status) = 0;
  virtual int Remove(const std::string& name) = 0;
  // Never replaces an existing file (EEXIST).
  virtual int RenameNoReplace(const std::string& from, const std::string& to) = 0;
  // The entries of name's directory that are name in some letter case, the exact one
  // first; none when nothing has the name.
  virtual int EntriesNamed(const std::string& name, std::vector<DirectoryEntry>& entries) = 0;
  // Gives the file `to` (an exact name, not followed if it is a link) the owner and group of
  // the file `from` as far as this user may give them (root both, others a group of their
  // own). Where `to` is then of another group, its group and others keep no more than both
  // had (members of either group are now the other), and its owner's bits alone where
  // `from` has an access ACL, which it cannot carry. Not being allowed is no error.
  virtual int GiveOwner(const std::string& from, const std::string& to) = 0;
  // Gives `to` the owner and group of `from` as GiveOwner does, its permission bits and its
  // access ACL, in place of any `to` has (one its directory's default ACL gave it); of
  // another group, as GiveOwner leaves it. Where the ACL cannot be copied
  // (access_list_error then holds why, an errno), `to` gets its owner's bits alone and no
  // ACL. The change is on the disk when this returns.
  virtual int CopyPermissions(const std::string& from, const std::string& to,
                              int& access_list_error) = 0;
  // Makes the names in a directory ("" is the current one) durable: a create, remove or
  // rename may be lost in a power failure until its directory is synced.
  virtual int SyncDirectory(const std::string& directory) = 0;
  // The names in a directory ("" is the current one), without "." and "..".
  virtual int List(const std::string& directory, std::vector<std::string>& names) = 0;
  // A lock on a directory, held while the returned object lives: EWOULDBLOCK when
  // another process holds one that excludes it (an exclusive lock excludes every other,
  // a shared one only an exclusive one).
  virtual int LockDirectory(const std::string& directory, LockMode mode,
                            std::unique_ptr<File>& lock) = 0;
  // The permission bits (at most 0777; the umask, or the directory's default ACL, may take
  // more away) that files created from now on have from their first byte, with no ACL the
  // directory's default ACL would give them; 0666 until set.
  virtual void SetCreatePermissions(uint32_t permissions) = 0;
};

}  // namespace jb::pc

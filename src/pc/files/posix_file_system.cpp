#include "pc/files/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>

#include "pc/files/access_list.h"
#include "pc/files/descriptor.h"
#include "pc/files/dos_name.h"
#include "pc/files/mapped_reads.h"

namespace jb::pc {
namespace {

class PosixFile : public File {
 public:
  PosixFile(int fd, bool writable, BusErrors bus_errors)
      : fd_(fd), writable_(writable), bus_errors_(bus_errors) {}

  int ReadAt(void* data, size_t size, uint64_t offset, size_t& got) override {
    got = 0;
    if (map_ && writable_ && (mapped_ == nullptr || offset + size > mapped_->Size())) {
      MapAgain(offset + size);
    }
    if (mapped_ != nullptr && mapped_->Copy(data, size, offset)) {
      got = size;
      return 0;
    }
    auto* bytes = static_cast<char*>(data);
    while (got < size) {
      const ssize_t n = pread(fd_.Get(), bytes + got, size - got, static_cast<off_t>(offset + got));
      if (n < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    return 0;
  }

  bool MapForReads() override {
    map_ = bus_errors_ == BusErrors::Guarded;
    if (map_ && mapped_ == nullptr) mapped_ = MappedReads::Make(fd_.Get());
    return map_;
  }

  int WriteAt(const void* data, size_t size, uint64_t offset) override {
    const auto* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
      const ssize_t n =
          pwrite(fd_.Get(), bytes + done, size - done, static_cast<off_t>(offset + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      if (n == 0) return ENOSPC;
      done += static_cast<size_t>(n);
    }
    return 0;
  }

  int Sync() override { return fsync(fd_.Get()) == 0 ? 0 : errno; }

  void StartWriteback(uint64_t offset, uint64_t size) override {
    sync_file_range(fd_.Get(), static_cast<off_t>(offset), static_cast<off_t>(size),
                    SYNC_FILE_RANGE_WRITE);
  }

  int Size(uint64_t& size) override {
    struct stat st {};
    if (fstat(fd_.Get(), &st) != 0) return errno;
    size = static_cast<uint64_t>(st.st_size);
    return 0;
  }

  int Truncate(uint64_t size) override {
    // What the mapping held past the new end is gone: no copy may meet it.
    mapped_.reset();
    return ftruncate(fd_.Get(), static_cast<off_t>(size)) == 0 ? 0 : errno;
  }

  int Close() override {
    map_ = false;
    mapped_.reset();
    return fd_.Close();
  }

 private:
  // A file being written that grew is mapped again to cover a read beyond the mapping,
  // once it has grown by an eighth at least: a mapping costs more than a read. One only
  // read keeps its mapping (so that reads from two threads find it as it was).
  void MapAgain(uint64_t end) {
    struct stat st {};
    if (fstat(fd_.Get(), &st) != 0 || static_cast<uint64_t>(st.st_size) < end) return;
    const uint64_t had = mapped_ != nullptr ? mapped_->Size() : 0;
    if (static_cast<uint64_t>(st.st_size) - had < had / 8) return;
    mapped_ = MappedReads::Make(fd_.Get());
  }

  Descriptor fd_;
  bool writable_;
  BusErrors bus_errors_;
  bool map_ = false;  // reads come from a mapping, as asked
  std::unique_ptr<MappedReads> mapped_;
};

// A file without write permission is read-only, as on DOS: for root too, whom the kernel
// would let write or remove it. Renaming it is allowed, as DOS allows it.
bool HasWritePermission(const struct stat& st) {
  return (st.st_mode & 0222) != 0;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && AsciiUpper(a) == AsciiUpper(b);
}

std::string DirectoryToOpen(const std::string& dir) {
  return dir.empty() ? "." : dir;
}

// The entries of dir that are name in some letter case, the exact one first.
int MatchesInDirectory(const std::string& dir, const std::string& name,
                       std::vector<std::string>& matches) {
  matches.clear();
  DIR* d = opendir(DirectoryToOpen(dir).c_str());
  if (d == nullptr) return errno;
  while (dirent* e = readdir(d)) {
    if (!SameIgnoringCase(e->d_name, name)) continue;
    if (name == e->d_name) {
      matches.insert(matches.begin(), e->d_name);
    } else {
      matches.push_back(e->d_name);
    }
  }
  closedir(d);
  return 0;
}

// The entry of dir that a read of name means: name itself, else the only entry that
// differs from it in letter case (name again when there is none, so the call fails as
// missing). ENOTUNIQ when several differ and none is exact.
int ReadableEntry(const std::string& dir, const std::string& name, std::string& entry) {
  entry = name;
  struct stat st {};
  if (lstat((dir + name).c_str(), &st) == 0) return 0;
  std::vector<std::string> matches;
  if (MatchesInDirectory(dir, name, matches) != 0) return 0;  // the call itself will say why
  if (matches.size() > 1) return ENOTUNIQ;
  if (matches.size() == 1) entry = matches[0];
  return 0;
}

EntryKind KindOf(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return EntryKind::Other;
  if (S_ISLNK(st.st_mode) && stat(path.c_str(), &st) != 0) return EntryKind::DanglingLink;
  if (S_ISREG(st.st_mode)) return EntryKind::File;
  if (S_ISDIR(st.st_mode)) return EntryKind::Directory;
  return EntryKind::Other;
}

// A file this call creates may be written whatever its mode; one that was there is
// opened for writing only when it has write permission. One that was there must be a
// file: a pipe, a device or a socket is refused as DOS refuses a directory (access
// denied).
int OpenFile(const std::string& path, int flags, BusErrors bus_errors,
             std::unique_ptr<File>& file) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  struct stat st {};
  int err = 0;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    err = EISDIR;
  } else if (!S_ISREG(st.st_mode)) {
    err = EACCES;
  } else if ((flags & O_ACCMODE) != O_RDONLY && (flags & O_CREAT) == 0 && !HasWritePermission(st)) {
    err = EACCES;
  }
  if (err == 0 && (flags & O_NONBLOCK) != 0 &&
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    err = errno;  // reads of a file wait for the disk, as they should
  }
  if (err != 0) {
    ::close(fd);
    return err;
  }
  file = std::make_unique<PosixFile>(fd, (flags & O_ACCMODE) != O_RDONLY, bus_errors);
  return 0;
}

// A new file of its own, with no permission beyond those asked for from the first byte:
// an ACL that the directory's default ACL gave it would let in the users and groups it
// names. O_EXCL already refuses a link in the way; O_NOFOLLOW says so twice.
int CreateFile(const std::string& path, uint32_t permissions, BusErrors bus_errors,
               std::unique_ptr<File>& file) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        static_cast<mode_t>(permissions & 0777));
  if (fd < 0) return errno;
  if (const int err = GiveAccessList(fd, ""); err != 0) {
    unlink(path.c_str());
    ::close(fd);
    return err;
  }
  file = std::make_unique<PosixFile>(fd, true, bus_errors);
  return 0;
}

// Creating in place of what has the name: the name goes, never the file behind a link
// or another name of it. A read-only file stays, as DOS would not create over it.
int RemoveForReplacing(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (S_ISREG(st.st_mode) && !HasWritePermission(st)) return EACCES;
  return unlink(path.c_str()) == 0 ? 0 : errno;
}

// chown's refusal to give a file away (EINVAL: an id the user namespace does not map).
bool NotAllowed(int err) {
  return err == EPERM || err == EINVAL;
}

// What a file of another group than the user's may keep of the user's bits: its group
// and others no more than both had, since the members of either are now the other. An
// ACL that names users or groups cannot go with it (it names the owning group too), and
// one who had less than others would be let in: its owner's alone then.
mode_t OfAnotherGroup(mode_t mode, bool access_list) {
  if (access_list) return mode & 0700;
  const mode_t both = (mode >> 3) & mode & 07;
  return (mode & 0700) | both << 3 | both;
}

// A name that is there is opened without waiting for a pipe's other end or a device (it is
// refused once open), and a terminal never becomes the controlling one.
constexpr int kExisting = O_NONBLOCK | O_NOCTTY;

}  // namespace

int PosixFileSystem::Resolve(const std::string& name, NameUse use, std::string& path) {
  std::string linux_path;
  if (const int err = DosNameToPath(name, linux_path); err != 0) return err;
  path.clear();
  size_t start = 0;
  if (linux_path[0] == '/') {
    path = "/";
    start = 1;
  }
  while (start <= linux_path.size()) {
    size_t slash = linux_path.find('/', start);
    if (slash == std::string::npos) slash = linux_path.size();
    const std::string part = linux_path.substr(start, slash - start);
    const bool last = slash == linux_path.size();
    if (part.empty() || part == "." || part == ".." || (last && use == NameUse::Written)) {
      path += part;
    } else {
      std::string entry;
      if (const int err = ReadableEntry(path, part, entry); err != 0) return err;
      path += entry;
    }
    if (!last) path += '/';
    start = slash + 1;
  }
  return 0;
}

int PosixFileSystem::ResolveDirectory(const std::string& directory, std::string& path) {
  if (directory.empty()) {
    path = ".";
    return 0;
  }
  return Resolve(directory, NameUse::Read, path);
}

int PosixFileSystem::Open(const std::string& name, OpenMode mode, std::unique_ptr<File>& file) {
  const bool creating = mode == OpenMode::CreateNew || mode == OpenMode::CreateReplace;
  std::string path;
  if (const int err = Resolve(name, creating ? NameUse::Written : NameUse::Read, path); err != 0) {
    return err;
  }
  switch (mode) {
    case OpenMode::ReadOnly:
      return OpenFile(path, O_RDONLY | kExisting, bus_errors_, file);
    case OpenMode::ReadWrite:
      return OpenFile(path, O_RDWR | kExisting, bus_errors_, file);
    case OpenMode::CreateReplace:
      if (const int err = RemoveForReplacing(path); err != 0) return err;
      [[fallthrough]];
    case OpenMode::CreateNew:
      return CreateFile(path, create_permissions_, bus_errors_, file);
  }
  return EINVAL;
}

int PosixFileSystem::Status(const std::string& name, FileStatus& status) {
  status = {};
  std::string path;
  if (const int err = Resolve(name, NameUse::Read, path); err != 0) return err;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return errno;
  status.exists = true;
  status.directory = S_ISDIR(st.st_mode);
  // A file on a read-only file system is not read-only itself: writing it fails as on a
  // write-protected disk.
  status.writable = HasWritePermission(st) && (access(path.c_str(), W_OK) == 0 || errno == EROFS);
  status.size = static_cast<uint64_t>(st.st_size);
  status.modified = st.st_mtim.tv_sec;
  status.modified_nanoseconds = st.st_mtim.tv_nsec;
  status.device = st.st_dev;
  status.inode = st.st_ino;
  status.permissions = st.st_mode & 0777;
  status.open_to = status.permissions;
  std::string list;
  if (ReadAccessList(path, list) == 0 && !list.empty()) {
    status.open_to = (status.permissions & ~070u) | OwningGroupBits(list, status.permissions);
  }
  status.owner = st.st_uid;
  status.group = st.st_gid;
  status.changed = st.st_ctim.tv_sec;
  status.changed_nanoseconds = st.st_ctim.tv_nsec;
  return 0;
}

int PosixFileSystem::Remove(const std::string& name) {
  std::string path;
  if (const int err = Resolve(name, NameUse::Read, path); err != 0) return err;
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (!HasWritePermission(st)) return EACCES;
  }
  return unlink(path.c_str()) == 0 ? 0 : errno;
}

int PosixFileSystem::RenameNoReplace(const std::string& from, const std::string& to) {
  std::string from_path, to_path;
  if (const int err = Resolve(from, NameUse::Read, from_path); err != 0) return err;
  if (const int err = Resolve(to, NameUse::Written, to_path); err != 0) return err;
  if (renameat2(AT_FDCWD, from_path.c_str(), AT_FDCWD, to_path.c_str(), RENAME_NOREPLACE) == 0) {
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // File systems without RENAME_NOREPLACE: a hard link cannot replace a name either.
  if (link(from_path.c_str(), to_path.c_str()) != 0) return errno;
  return unlink(from_path.c_str()) == 0 ? 0 : errno;
}

int PosixFileSystem::List(const std::string& directory, std::vector<std::string>& names) {
  names.clear();
  std::string path;
  if (const int err = ResolveDirectory(directory, path); err != 0) return err;
  DIR* d = opendir(path.c_str());
  if (d == nullptr) return errno;
  while (dirent* e = readdir(d)) {
    const std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  closedir(d);
  return 0;
}

int PosixFileSystem::LockDirectory(const std::string& directory, LockMode mode,
                                   std::unique_ptr<File>& lock) {
  std::string path;
  if (const int err = ResolveDirectory(directory, path); err != 0) return err;
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  if (flock(fd, (mode == LockMode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    return err;
  }
  lock = std::make_unique<PosixFile>(fd, false, BusErrors::Unguarded);
  return 0;
}

int PosixFileSystem::EntriesNamed(const std::string& name, std::vector<DirectoryEntry>& entries) {
  entries.clear();
  std::string path, directory, last;
  if (const int err = Resolve(name, NameUse::Written, path); err != 0) return err;
  SplitDirectory(path, directory, last);
  std::vector<std::string> matches;
  if (const int err = MatchesInDirectory(directory, last, matches); err != 0) return err;
  for (const std::string& match : matches) entries.push_back({match, KindOf(directory + match)});
  return 0;
}

// `to` opened (never through a link) and given the owner and group of `from` (links
// followed) as far as this user may: root both, others a group of their own. What the two
// have then; `to` is closed when this goes.
struct PosixFileSystem::OwnerGiven {
  std::string from_path;
  struct stat source {};
  struct stat now {};
  std::optional<Descriptor> to;
};

int PosixFileSystem::OpenGivingOwner(const std::string& from, const std::string& to,
                                     OwnerGiven& given) {
  std::string to_path;
  if (const int err = Resolve(from, NameUse::Read, given.from_path); err != 0) return err;
  if (const int err = Resolve(to, NameUse::Written, to_path); err != 0) return err;
  if (stat(given.from_path.c_str(), &given.source) != 0) return errno;
  const int fd = ::open(to_path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno;
  given.to.emplace(fd);
  if (fchown(fd, given.source.st_uid, given.source.st_gid) != 0) {
    if (!NotAllowed(errno)) return errno;
    if (fchown(fd, static_cast<uid_t>(-1), given.source.st_gid) != 0 && !NotAllowed(errno)) {
      return errno;
    }
  }
  return fstat(fd, &given.now) == 0 ? 0 : errno;
}

int PosixFileSystem::GiveOwner(const std::string& from, const std::string& to) {
  OwnerGiven given;
  if (const int err = OpenGivingOwner(from, to, given); err != 0) return err;
  const mode_t bits = given.now.st_mode & 0777;
  if (given.now.st_gid != given.source.st_gid) {
    std::string list;
    const bool listed = ReadAccessList(given.from_path, list) != 0 || !list.empty();
    const mode_t mode = OfAnotherGroup(bits, listed);
    if (mode != bits && fchmod(given.to->Get(), mode) != 0) return errno;
  }
  return given.to->Close();
}

int PosixFileSystem::CopyPermissions(const std::string& from, const std::string& to,
                                     int& access_list_error) {
  access_list_error = 0;
  OwnerGiven given;
  if (const int err = OpenGivingOwner(from, to, given); err != 0) return err;
  const int fd = given.to->Get();
  std::string list;
  access_list_error = ReadAccessList(given.from_path, list);
  // Changing the owner may clear mode bits, so the mode comes after it. Without the ACL
  // that keeps users out, the file would let them in.
  mode_t mode = given.source.st_mode & 0777;
  if (given.now.st_gid != given.source.st_gid) {
    mode = OfAnotherGroup(mode, access_list_error != 0 || !list.empty());
    list.clear();
  } else if (access_list_error != 0) {
    mode &= 0700;
  }
  if (fchmod(fd, mode) != 0) return errno;
  if (const int err = GiveAccessList(fd, list); err != 0) {
    access_list_error = err;
    if (fchmod(fd, mode & 0700) != 0) return errno;
  }
  if (fsync(fd) != 0) return errno;
  return given.to->Close();
}

int PosixFileSystem::SyncDirectory(const std::string& directory) {
  std::string path;
  if (const int err = ResolveDirectory(directory, path); err != 0) return err;
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int err = fsync(fd) == 0 ? 0 : errno;
  return ::close(fd) != 0 && err == 0 ? errno : err;
}

}  // namespace jb::pc

/*
 * Carries out file operations with Linux system calls, returning 0 or an errno value. A DOS name
 * first goes through Resolve, which turns it into a path and matches each part against the disk in
 * any letter case; the system call then works on that path. Open and LockDirectory hand back a
 * PosixFile, which owns its descriptor until Close or destruction. Nothing is cached between
 * calls, so each one sees the directories as they are then.
 */
#include "pc/dos/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "pc/dos/dos_name.h"

namespace jb::pc {
namespace {

class PosixFile : public File {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  // Loops because pread may return less than asked. Reading 100 bytes at offset 950 of a 1000-byte
  // file gets 50, then 0, and returns 0 with got at 50. After an error, got still counts the bytes
  // that came before it.
  int ReadAt(void* data, size_t size, uint64_t offset, size_t& got) override {
    got = 0;
    auto* bytes = static_cast<char*>(data);
    while (got < size) {
      const ssize_t n = pread(fd_, bytes + got, size - got, static_cast<off_t>(offset + got));
      if (n < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    return 0;
  }

  int WriteAt(const void* data, size_t size, uint64_t offset) override {
    const auto* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
      const ssize_t n = pwrite(fd_, bytes + done, size - done, static_cast<off_t>(offset + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      // Without this, a write that makes no progress would loop forever.
      if (n == 0) return ENOSPC;
      done += static_cast<size_t>(n);
    }
    return 0;
  }

  int Sync() override { return fsync(fd_) == 0 ? 0 : errno; }

  void StartWriteback(uint64_t offset, uint64_t size) override {
    sync_file_range(fd_, static_cast<off_t>(offset), static_cast<off_t>(size),
                    SYNC_FILE_RANGE_WRITE);
  }

  int Size(uint64_t& size) override {
    struct stat st {};
    if (fstat(fd_, &st) != 0) return errno;
    size = static_cast<uint64_t>(st.st_size);
    return 0;
  }

  int Truncate(uint64_t size) override {
    return ftruncate(fd_, static_cast<off_t>(size)) == 0 ? 0 : errno;
  }

  int Close() override {
    const int fd = fd_;
    // Forgotten before the close, so the destructor cannot close a number that may since belong to
    // another file.
    fd_ = -1;
    return ::close(fd) == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// A file without write permission is read-only, as on DOS: for root too, whom the kernel
// would let write or remove it. Renaming it is allowed, as DOS allows it.
bool HasWritePermission(const struct stat& st) {
  // One write bit for owner, group or others is enough: 0444 gives 0, 0464 gives 020.
  return (st.st_mode & 0222) != 0;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && AsciiUpper(a) == AsciiUpper(b);
}

// The entry of dir that is name, or the only one that differs from it in letter case.
std::string MatchInDirectory(const std::string& dir, const std::string& name) {
  const std::string where = dir.empty() ? "." : dir;
  struct stat st {};
  // lstat, so that a link that leads nowhere still counts as an exact match.
  if (lstat((dir + name).c_str(), &st) == 0) return name;
  DIR* d = opendir(where.c_str());
  // An unreadable directory leaves the name as asked, and the caller's own system call reports the
  // error.
  if (d == nullptr) return name;
  std::string found;
  int matches = 0;
  while (dirent* e = readdir(d)) {
    if (SameIgnoringCase(e->d_name, name)) {
      found = e->d_name;
      ++matches;
    }
  }
  closedir(d);
  // With Cust.dbf and CUST.DBF both there, cust.dbf counts two matches and comes back unchanged.
  return matches == 1 ? found : name;
}

}  // namespace

// Builds path from left to right, since each part is looked up in the directory already matched.
// For DATA\CUST.DBF, DATA is sought in the current directory and may become data, then CUST.DBF is
// sought in data/.
int PosixFileSystem::Resolve(const std::string& name, std::string& path) {
  std::string linux_path;
  if (const int err = DosNameToPath(name, linux_path); err != 0) return err;
  path.clear();
  size_t start = 0;
  // Indexing is valid here because DosNameToPath refuses an empty name.
  if (linux_path[0] == '/') {
    path = "/";
    start = 1;
  }
  // The bound includes the size, so a path ending in a slash gives one last empty part, which adds
  // nothing.
  while (start <= linux_path.size()) {
    size_t slash = linux_path.find('/', start);
    if (slash == std::string::npos) slash = linux_path.size();
    const std::string part = linux_path.substr(start, slash - start);
    if (part.empty() || part == "." || part == "..") {
      path += part;
    } else {
      path += MatchInDirectory(path, part);
    }
    if (slash < linux_path.size()) path += '/';
    start = slash + 1;
  }
  return 0;
}

int PosixFileSystem::ResolveDirectory(const std::string& directory, std::string& path) {
  // Handled apart because Resolve fails with ENOENT on an empty name.
  if (directory.empty()) {
    path = ".";
    return 0;
  }
  return Resolve(directory, path);
}

int PosixFileSystem::Open(const std::string& name, OpenMode mode, std::unique_ptr<File>& file) {
  std::string path;
  if (const int err = Resolve(name, path); err != 0) return err;
  const bool writing = mode != OpenMode::ReadOnly;
  const int flags = O_CLOEXEC | (writing ? O_RDWR : O_RDONLY);
  // A file this call creates may be written whatever its mode; one that was there is
  // checked first, so that a read-only file is never truncated.
  bool created = mode == OpenMode::CreateNew || mode == OpenMode::CreateReplace;
  // O_EXCL makes success proof that this call made the file, which the permission check below
  // relies on.
  int fd = ::open(path.c_str(), created ? flags | O_CREAT | O_EXCL : flags, 0666);
  if (fd < 0 && errno == EEXIST && mode == OpenMode::CreateReplace) {
    created = false;
    fd = ::open(path.c_str(), flags);
  }
  if (fd < 0) return errno;
  struct stat st {};
  int err = 0;
  // Linux opens a directory for reading without complaint, so it has to be turned away here.
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    err = EISDIR;
  } else if (writing && !created && !HasWritePermission(st)) {
    err = EACCES;
  } else if (mode == OpenMode::CreateReplace && !created && ftruncate(fd, 0) != 0) {
    err = errno;
  }
  if (err != 0) {
    ::close(fd);
    return err;
  }
  // From here the PosixFile closes the descriptor; the failures above leave file untouched.
  file = std::make_unique<PosixFile>(fd);
  return 0;
}

int PosixFileSystem::Status(const std::string& name, FileStatus& status) {
  status = {};
  std::string path;
  if (const int err = Resolve(name, path); err != 0) return err;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return errno;
  status.exists = true;
  status.directory = S_ISDIR(st.st_mode);
  // Both tests are needed: access lets root write a 0444 file, while the mode bits alone ignore
  // who is asking and a file system mounted read-only.
  status.writable = HasWritePermission(st) && access(path.c_str(), W_OK) == 0;
  status.size = static_cast<uint64_t>(st.st_size);
  status.modified = st.st_mtime;
  return 0;
}

int PosixFileSystem::Remove(const std::string& name) {
  std::string path;
  if (const int err = Resolve(name, path); err != 0) return err;
  struct stat st {};
  // When stat fails, as for a link that leads nowhere, unlink decides the result.
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (!HasWritePermission(st)) return EACCES;
  }
  return unlink(path.c_str()) == 0 ? 0 : errno;
}

int PosixFileSystem::RenameNoReplace(const std::string& from, const std::string& to) {
  std::string from_path, to_path;
  if (const int err = Resolve(from, from_path); err != 0) return err;
  if (const int err = Resolve(to, to_path); err != 0) return err;
  if (renameat2(AT_FDCWD, from_path.c_str(), AT_FDCWD, to_path.c_str(), RENAME_NOREPLACE) == 0) {
    return 0;
  }
  // Other errors, such as EEXIST, are final; only these two suggest that the flag is unsupported.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // File systems without RENAME_NOREPLACE: a hard link cannot replace a name either.
  if (link(from_path.c_str(), to_path.c_str()) != 0) return errno;
  // The old name goes last, so the file has a name throughout.
  return unlink(from_path.c_str()) == 0 ? 0 : errno;
}

int PosixFileSystem::SyncDirectory(const std::string& directory) {
  std::string path;
  if (const int err = ResolveDirectory(directory, path); err != 0) return err;
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int err = fsync(fd) == 0 ? 0 : errno;
  // The descriptor is closed in either case, and an fsync error takes precedence over one from
  // close.
  return ::close(fd) != 0 && err == 0 ? errno : err;
}

int PosixFileSystem::List(const std::string& directory, std::vector<std::string>& names) {
  // Cleared first, so a failure leaves an empty list. Names come in directory order, unsorted.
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

int PosixFileSystem::LockDirectory(const std::string& directory, std::unique_ptr<File>& lock) {
  std::string path;
  if (const int err = ResolveDirectory(directory, path); err != 0) return err;
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  // LOCK_NB returns EWOULDBLOCK at once instead of waiting. The lock belongs to the open
  // descriptor, so closing the returned object releases it.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    return err;
  }
  lock = std::make_unique<PosixFile>(fd);
  return 0;
}

}  // namespace jb::pc

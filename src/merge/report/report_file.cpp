#include "merge/report/report_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace jb::report {
namespace {

// Sent to the disk every so often, so that the sync at the end has little left.
constexpr uint64_t kWriteback = uint64_t{8} << 20;

}  // namespace

ReportFile::ReportFile(std::string name, int directory)
    : name_(std::move(name)), directory_(directory) {}

ReportFile::~ReportFile() {
  if (owned_ && fd_ >= 0) ::close(fd_);
}

int ReportFile::Open(uint32_t permissions) {
  if (ToStandardOutput()) {
    fd_ = STDOUT_FILENO;
  } else {
    // O_EXCL never follows a link in the way, nor writes over what is there.
    fd_ = ::openat(directory_, name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                   permissions & 0666);
    if (fd_ < 0) return errno;
    owned_ = true;
  }
  struct stat st {};
  regular_ = fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
  return 0;
}

bool ReportFile::WriteOut() {
  if (!WriteAll(buffer_.data(), held_)) return false;
  held_ = 0;
  return true;
}

bool ReportFile::MakeRoom() {
  if (!WriteOut()) return false;
  // Made at the first Room: rows written whole (Write) need none.
  if (buffer_.empty()) buffer_.resize(kPiece * 2);
  return true;
}

int ReportFile::Write(const char* bytes, size_t size) {
  return WriteOut() && WriteAll(bytes, size) ? 0 : error_;
}

bool ReportFile::WriteAll(const char* bytes, size_t size) {
  if (error_ != 0) return false;
  for (size_t done = 0; done < size;) {
    const ssize_t wrote = ::write(fd_, bytes + done, size - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      error_ = wrote < 0 ? errno : ENOSPC;
      return false;
    }
    done += static_cast<size_t>(wrote);
    written_ += static_cast<uint64_t>(wrote);
  }
  if (regular_ && written_ - sent_ >= kWriteback) {
    sync_file_range(fd_, static_cast<off_t>(sent_), static_cast<off_t>(written_ - sent_),
                    SYNC_FILE_RANGE_WRITE);
    sent_ = written_;
  }
  return true;
}

int ReportFile::Complete() {
  if (fd_ < 0) return EBADF;
  if (!WriteOut()) return error_;
  // A pipe or a terminal has nothing to sync.
  if (regular_ && fdatasync(fd_) != 0) return error_ = errno;
  completed_ = true;
  return 0;
}

bool ReportFile::RemoveIncomplete() {
  if (!owned_ || completed_) return false;
  struct stat named {
  }, ours{};
  const bool same = fd_ >= 0 && fstat(fd_, &ours) == 0 &&
                    fstatat(directory_, name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                    named.st_dev == ours.st_dev && named.st_ino == ours.st_ino;
  return same && unlinkat(directory_, name_.c_str(), 0) == 0;
}

}  // namespace jb::report

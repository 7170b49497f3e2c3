#include "pc/files/mapped_reads.h"

#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cstring>
#include <mutex>

namespace jb::pc {
namespace {

// The copy under way on a thread, for the bus error handler: a fault inside its source
// ends the copy instead of the program.
struct GuardedCopy {
  sigjmp_buf resume;
  const uint8_t* begin;
  const uint8_t* end;
};
thread_local GuardedCopy* copy_under_way = nullptr;

void OnBusError(int signal_number, siginfo_t* info, void*) {
  GuardedCopy* copy = copy_under_way;
  const auto* at = static_cast<const uint8_t*>(info->si_addr);
  const bool sent = info->si_code <= 0;  // by kill or the like: no fault at all
  if (!sent && copy != nullptr && at >= copy->begin && at < copy->end) {
    siglongjmp(copy->resume, 1);
  }
  // Not a copy's: a fault comes again on return, and a sent signal is sent again, and it
  // ends the program as it would have.
  ::signal(signal_number, SIG_DFL);
  if (sent) ::raise(signal_number);
}

bool HandleBusErrors() {
  static std::once_flag once;
  static bool handled = false;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    handled = sigaction(SIGBUS, &action, nullptr) == 0;
  });
  return handled;
}

void CopyInto(const ReadPiece& piece, const uint8_t* from) {
  for (const iovec& buffer : piece.buffers) {
    std::memcpy(buffer.iov_base, from, buffer.iov_len);
    from += buffer.iov_len;
  }
}

bool CopyGuarded(const uint8_t* from, const ReadPiece& piece, size_t size) {
  GuardedCopy copy{{}, from, from + size};
  if (sigsetjmp(copy.resume, 0) != 0) {
    copy_under_way = nullptr;
    return false;
  }
  copy_under_way = &copy;
  CopyInto(piece, copy.begin);
  copy_under_way = nullptr;
  return true;
}

}  // namespace

std::unique_ptr<MappedReads> MappedReads::Make(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || st.st_size <= 0 || !HandleBusErrors()) return nullptr;
  const auto size = static_cast<size_t>(st.st_size);
  void* data = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  if (data == MAP_FAILED) return nullptr;
  return std::unique_ptr<MappedReads>(new MappedReads(static_cast<const uint8_t*>(data), size));
}

MappedReads::~MappedReads() {
  munmap(const_cast<uint8_t*>(data_), size_);
}

bool MappedReads::Copy(const ReadPiece& piece) {
  const size_t size = piece.Size();
  if (piece.offset > size_ || size > size_ - piece.offset) return false;
  return size == 0 || CopyGuarded(data_ + piece.offset, piece, size);
}

}  // namespace jb::pc

#include "pc/files/mapped_reads.h"

#include <setjmp.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <atomic>
#include <cstring>

namespace jb::pc {
namespace {

// The copy under way on a thread, for EndGuardedCopy: a fault inside its source ends the
// copy instead of the program.
struct GuardedCopy {
  sigjmp_buf resume;
  const uint8_t* begin;
  const uint8_t* end;
};
thread_local GuardedCopy* copy_under_way = nullptr;

bool CopyGuarded(void* to, const uint8_t* from, size_t size) {
  GuardedCopy copy{{}, from, from + size};
  if (sigsetjmp(copy.resume, 0) != 0) {
    copy_under_way = nullptr;
    return false;
  }
  copy_under_way = &copy;
  // The handler must see the copy under way: no store moves across the copy.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::memcpy(to, from, size);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  copy_under_way = nullptr;
  return true;
}

}  // namespace

void EndGuardedCopy(const siginfo_t& info) {
  GuardedCopy* copy = copy_under_way;
  const auto* at = static_cast<const uint8_t*>(info.si_addr);
  const bool sent = info.si_code <= 0;  // by kill or the like: no fault at all
  if (!sent && copy != nullptr && at >= copy->begin && at < copy->end) {
    siglongjmp(copy->resume, 1);
  }
}

std::unique_ptr<MappedReads> MappedReads::Make(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || st.st_size <= 0) return nullptr;
  const auto size = static_cast<size_t>(st.st_size);
  void* data = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  if (data == MAP_FAILED) return nullptr;
  return std::unique_ptr<MappedReads>(new MappedReads(static_cast<const uint8_t*>(data), size));
}

MappedReads::~MappedReads() {
  munmap(const_cast<uint8_t*>(data_), size_);
}

bool MappedReads::Copy(void* data, size_t size, uint64_t offset) const {
  if (offset > size_ || size > size_ - offset) return false;
  return size == 0 || CopyGuarded(data, data_ + offset, size);
}

}  // namespace jb::pc

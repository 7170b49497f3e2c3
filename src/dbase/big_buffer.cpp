#include "dbase/big_buffer.h"

#include <sys/mman.h>

#include <new>

namespace jb::dbase {

BigBuffer::BigBuffer(size_t bytes) : bytes_(bytes == 0 ? 1 : bytes) {
  void* p = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  madvise(p, bytes_, MADV_HUGEPAGE);  // a hint: without huge pages all works the same
  data_ = static_cast<uint8_t*>(p);
}

BigBuffer::~BigBuffer() {
  munmap(data_, bytes_);
}

}  // namespace jb::dbase

#include "pc/files/batched_reads.h"

#include <linux/io_uring.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace jb::pc {
namespace {

// Pieces handed to the system at once: a call costs about as much as a few reads of a
// record, so a few hundred of them make it vanish.
constexpr unsigned kRingEntries = 256;

// The memory the kernel shares with a ring, mapped from its descriptor.
class SharedMapping {
 public:
  SharedMapping() = default;
  SharedMapping(const SharedMapping&) = delete;
  SharedMapping& operator=(const SharedMapping&) = delete;
  ~SharedMapping() {
    if (data_ != nullptr) munmap(data_, size_);
  }
  bool Map(int ring, size_t size, off_t what) {
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, ring, what);
    if (p == MAP_FAILED) return false;
    data_ = p;
    size_ = size;
    return true;
  }
  template <typename T>
  T* At(size_t offset) const {
    return reinterpret_cast<T*>(static_cast<char*>(data_) + offset);
  }

 private:
  void* data_ = nullptr;
  size_t size_ = 0;
};

unsigned LoadAcquire(const unsigned* shared) {
  return std::atomic_ref<const unsigned>(*shared).load(std::memory_order_acquire);
}
void StoreRelease(unsigned* shared, unsigned value) {
  std::atomic_ref<unsigned>(*shared).store(value, std::memory_order_release);
}

}  // namespace

int PreadPiece(int fd, const ReadPiece& piece, bool& whole) {
  whole = false;
  ssize_t n = 0;
  do {
    n = preadv(fd, piece.buffers.data(), static_cast<int>(piece.buffers.size()),
               static_cast<off_t>(piece.offset));
  } while (n < 0 && errno == EINTR);
  if (n < 0) return errno;
  // What came short goes on buffer by buffer, to the end of the file.
  auto read = static_cast<size_t>(n);
  uint64_t offset = piece.offset;
  for (const iovec& buffer : piece.buffers) {
    const size_t here = std::min(read, buffer.iov_len);
    read -= here;
    offset += here;
    for (size_t got = here; got < buffer.iov_len;) {
      const ssize_t m = pread(fd, static_cast<char*>(buffer.iov_base) + got, buffer.iov_len - got,
                              static_cast<off_t>(offset));
      if (m < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      if (m == 0) return 0;
      got += static_cast<size_t>(m);
      offset += static_cast<uint64_t>(m);
    }
  }
  whole = true;
  return 0;
}

// An io_uring with the file registered in it, and what its shared memory holds.
class BatchedReads::Ring {
 public:
  static std::unique_ptr<Ring> Make(int fd) {
    std::unique_ptr<Ring> ring(new Ring);
    io_uring_params p{};
    ring->fd_ = static_cast<int>(syscall(__NR_io_uring_setup, kRingEntries, &p));
    if (ring->fd_ < 0) return nullptr;
    const size_t sq_size = p.sq_off.array + p.sq_entries * sizeof(unsigned);
    const size_t cq_size = p.cq_off.cqes + p.cq_entries * sizeof(io_uring_cqe);
    const bool single = (p.features & IORING_FEAT_SINGLE_MMAP) != 0;
    if (!ring->sq_.Map(ring->fd_, single ? std::max(sq_size, cq_size) : sq_size,
                       IORING_OFF_SQ_RING) ||
        (!single && !ring->cq_.Map(ring->fd_, cq_size, IORING_OFF_CQ_RING)) ||
        !ring->sqes_.Map(ring->fd_, p.sq_entries * sizeof(io_uring_sqe), IORING_OFF_SQES)) {
      return nullptr;
    }
    const SharedMapping& cq = single ? ring->sq_ : ring->cq_;
    ring->entries_ = p.sq_entries;
    ring->sq_head_ = ring->sq_.At<unsigned>(p.sq_off.head);
    ring->sq_tail_ = ring->sq_.At<unsigned>(p.sq_off.tail);
    ring->sq_mask_ = *ring->sq_.At<unsigned>(p.sq_off.ring_mask);
    ring->sq_array_ = ring->sq_.At<unsigned>(p.sq_off.array);
    ring->cq_head_ = cq.At<unsigned>(p.cq_off.head);
    ring->cq_tail_ = cq.At<unsigned>(p.cq_off.tail);
    ring->cq_mask_ = *cq.At<unsigned>(p.cq_off.ring_mask);
    ring->cqes_ = cq.At<io_uring_cqe>(p.cq_off.cqes);
    // A registered file spares the kernel looking the descriptor up for every read.
    ring->file_ = fd;
    ring->registered_ =
        syscall(__NR_io_uring_register, ring->fd_, IORING_REGISTER_FILES, &ring->file_, 1) == 0;
    return ring;
  }
  ~Ring() {
    if (fd_ >= 0) close(fd_);
  }
  Ring(const Ring&) = delete;
  Ring& operator=(const Ring&) = delete;

  bool Broken() const { return broken_; }

  // Reads the pieces from next on, a ring's worth at a time, and moves next past what it
  // read. A piece that does not come whole is read again with preadv; the first that is
  // not whole even then is failed, its errno error. It stops at such a piece, and when the
  // ring itself fails: then it is broken, and reads no more.
  void Read(std::span<const ReadPiece> pieces, size_t& next, size_t& failed, int& error) {
    while (next < pieces.size() && failed == pieces.size() && !broken_) {
      const auto count = static_cast<unsigned>(std::min<size_t>(entries_, pieces.size() - next));
      const unsigned tail = *sq_tail_;  // only this side moves it
      for (unsigned i = 0; i < count; ++i) {
        const unsigned slot = (tail + i) & sq_mask_;
        const ReadPiece& piece = pieces[next + i];
        io_uring_sqe& sqe = sqes_.At<io_uring_sqe>(0)[slot];
        std::memset(&sqe, 0, sizeof sqe);
        sqe.opcode = IORING_OP_READV;
        sqe.fd = registered_ ? 0 : file_;
        sqe.flags = registered_ ? IOSQE_FIXED_FILE : 0;
        sqe.off = piece.offset;
        sqe.addr = reinterpret_cast<uintptr_t>(piece.buffers.data());
        sqe.len = static_cast<uint32_t>(piece.buffers.size());
        sqe.user_data = next + i;
        sq_array_[slot] = slot;
      }
      StoreRelease(sq_tail_, tail + count);
      unsigned unsent = count, waiting = count;
      while (waiting > 0) {
        if (!broken_ &&
            syscall(__NR_io_uring_enter, fd_, unsent, waiting, IORING_ENTER_GETEVENTS, nullptr, 0) <
                0 &&
            errno != EINTR && errno != EAGAIN && errno != EBUSY) {
          broken_ = true;
        }
        unsent = tail + count - LoadAcquire(sq_head_);
        waiting -= Reap(pieces, failed, error);
        if (broken_) {
          if (waiting == unsent) break;  // nothing in flight
          sched_yield();  // what the kernel took must land before its buffers go back
        }
      }
      next += count - unsent;
    }
  }

 private:
  Ring() = default;

  // Takes the completions there are, reads again what did not come whole; how many.
  unsigned Reap(std::span<const ReadPiece> pieces, size_t& failed, int& error) {
    unsigned head = *cq_head_;
    const unsigned tail = LoadAcquire(cq_tail_);
    const unsigned reaped = tail - head;
    for (; head != tail; ++head) {
      const io_uring_cqe& cqe = cqes_[head & cq_mask_];
      const auto index = static_cast<size_t>(cqe.user_data);
      if (cqe.res >= 0 && static_cast<size_t>(cqe.res) == pieces[index].Size()) continue;
      bool whole = false;
      const int err = PreadPiece(file_, pieces[index], whole);
      if (!whole && index < failed) {
        failed = index;
        error = err;
      }
    }
    StoreRelease(cq_head_, head);
    return reaped;
  }

  int fd_ = -1;
  int file_ = -1;
  bool registered_ = false;
  bool broken_ = false;
  SharedMapping sq_, cq_, sqes_;
  unsigned entries_ = 0;
  unsigned* sq_head_ = nullptr;
  unsigned* sq_tail_ = nullptr;
  unsigned sq_mask_ = 0;
  unsigned* sq_array_ = nullptr;
  unsigned* cq_head_ = nullptr;
  unsigned* cq_tail_ = nullptr;
  unsigned cq_mask_ = 0;
  io_uring_cqe* cqes_ = nullptr;
};

BatchedReads::BatchedReads(int fd, ReadWay first)
    : fd_(fd), try_map_(first == ReadWay::Mapped), try_ring_(first != ReadWay::Preadv) {}

BatchedReads::~BatchedReads() = default;

int BatchedReads::Read(std::span<const ReadPiece> pieces, size_t& done) {
  const std::lock_guard lock(mutex_);
  size_t next = 0, failed = pieces.size();
  int error = 0;
  if (try_map_ && mapped_ == nullptr) {
    try_map_ = false;
    mapped_ = MappedReads::Make(fd_);
  }
  if (mapped_ != nullptr) {
    while (next < pieces.size() && mapped_->Copy(pieces[next])) ++next;
  }
  if (try_ring_ && ring_ == nullptr && next < pieces.size()) {
    try_ring_ = false;
    ring_ = Ring::Make(fd_);
  }
  if (ring_ != nullptr && !ring_->Broken()) ring_->Read(pieces, next, failed, error);
  for (; next < failed; ++next) {
    bool whole = false;
    if (const int err = PreadPiece(fd_, pieces[next], whole); !whole) {
      failed = next;
      error = err;
    }
  }
  done = failed;
  return error;
}

bool BatchedReads::Mapped() {
  const std::lock_guard lock(mutex_);
  return mapped_ != nullptr;
}

bool BatchedReads::Batched() {
  const std::lock_guard lock(mutex_);
  return ring_ != nullptr && !ring_->Broken();
}

void BatchedReads::Release() {
  const std::lock_guard lock(mutex_);
  mapped_.reset();
  ring_.reset();
  try_map_ = try_ring_ = false;
}

}  // namespace jb::pc

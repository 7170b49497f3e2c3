#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <span>

#include "pc/files/file_system.h"

namespace jb::pc {

// The reads of many pieces of one file, handed to the system together (File::ReadPieces):
// through an io_uring of their own, made at the first call, one system call for a ring's
// worth of pieces, so that records read in index order cost a call for some hundreds of
// them rather than one each. Where the system gives no ring (an old kernel, a sandbox
// that forbids them), or the ring fails, each piece is one preadv. A piece the ring reads
// short or fails is read again with preadv, so the outcome is always the one plain reads
// give: the end of the file, or their errno. Calls from several threads take turns.
class BatchedReads {
 public:
  // Of the file fd, which the caller keeps open until Release. With ring false there is
  // never a ring (for tests of the other way).
  explicit BatchedReads(int fd, bool ring = true);
  ~BatchedReads();
  BatchedReads(const BatchedReads&) = delete;
  BatchedReads& operator=(const BatchedReads&) = delete;

  // As File::ReadPieces.
  int Read(std::span<const ReadPiece> pieces, size_t& done);
  // Whether the reads so far went through a ring.
  bool Batched();
  // Gives up the ring, which holds the file too, before the file is closed.
  void Release();

 private:
  class Ring;
  std::mutex mutex_;
  int fd_;
  bool try_ring_;
  std::unique_ptr<Ring> ring_;
};

// One piece, read as File::ReadPieces reads it: whole, or not whole because the file ends
// in it (the result 0) or a read failed (its errno).
int PreadPiece(int fd, const ReadPiece& piece, bool& whole);

}  // namespace jb::pc

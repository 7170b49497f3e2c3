#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <span>

#include "pc/api.h"
#include "pc/files/file_system.h"
#include "pc/files/mapped_reads.h"

namespace jb::pc {

// How BatchedReads reads first; where that way cannot be had, it goes on with the next.
enum class ReadWay { Mapped, Ring, Preadv };

// The reads of many pieces of one file, made together (File::ReadPieces), so that records
// read in index order cost no system call each: copied from a mapping of the file
// (MappedReads), made at the first call; else, or for what the mapping does not hold,
// through an io_uring of their own, one system call for a ring's worth of pieces; where
// the system gives no ring (an old kernel, a sandbox that forbids them), or the ring
// fails, each piece is one preadv. A piece the ring reads short or fails is read again
// with preadv, so the outcome is always the one plain reads give: the end of the file, or
// their errno. Calls from several threads take turns.
class JB_API BatchedReads {
 public:
  // Of the file fd, which the caller keeps open until Release; the ways before first are
  // never tried (a file that may be written is not mapped; the tests try each way).
  explicit BatchedReads(int fd, ReadWay first);
  ~BatchedReads();
  BatchedReads(const BatchedReads&) = delete;
  BatchedReads& operator=(const BatchedReads&) = delete;

  // As File::ReadPieces.
  int Read(std::span<const ReadPiece> pieces, size_t& done);
  // Whether the reads so far went through a mapping, or through a ring.
  bool Mapped();
  bool Batched();
  // Gives up the mapping and the ring, which hold the file too, before it is closed.
  void Release();

 private:
  class Ring;
  std::mutex mutex_;
  int fd_;
  bool try_map_, try_ring_;
  std::unique_ptr<MappedReads> mapped_;
  std::unique_ptr<Ring> ring_;
};

// One piece, read as File::ReadPieces reads it: whole, or not whole because the file ends
// in it (the result 0) or a read failed (its errno).
JB_API int PreadPiece(int fd, const ReadPiece& piece, bool& whole);

}  // namespace jb::pc

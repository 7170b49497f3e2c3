#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace jb::report {

// Rows gathered on the caller's thread in blocks, and made into the report by two threads
// beside it, each a block at a time, written in order; so that the merge pays only for
// copying what a row needs. `make(begin, end, made, counted)` turns a block into the
// bytes of the report at the start of made (a buffer it may grow, kept from one block to
// the next), answering how many, and counts as it likes, on either thread; `write(bytes,
// size)` then takes them in the blocks' order, answering 0 or the errno that ends the
// report. Where no thread can be had, both run on the caller's as each block fills.
// Up to kBlocks blocks are in hand at once: the caller waits for a free one.
class RowsBeside {
 public:
  static constexpr size_t kBlockSize = size_t{1} << 19;
  static constexpr size_t kBlocks = 4;
  // Bytes after a block's last row, which a maker may look at.
  static constexpr size_t kSlack = 64;

  using Make = std::function<size_t(const char* begin, const char* end, std::vector<char>& made,
                                    double& counted)>;
  using Write = std::function<int(const char* bytes, size_t size)>;
  RowsBeside(Make make, Write write);
  ~RowsBeside();
  RowsBeside(const RowsBeside&) = delete;
  RowsBeside& operator=(const RowsBeside&) = delete;

  // Where the next `bytes` (at most kBlockSize) may be written; nullptr once writing the
  // report has failed (Error()).
  char* Room(size_t bytes) {
    if (kBlockSize - current_->size >= bytes) [[likely]] {
      return current_->rows.data() + current_->size;
    }
    return HandOn() ? current_->rows.data() : nullptr;
  }
  void Took(const char* end) { current_->size = static_cast<size_t>(end - current_->rows.data()); }
  // Every row made and written: 0, or the errno that ended the report. counted is the sum
  // of what make counted.
  int Finish(double& counted);
  int Error();

 private:
  struct Block {
    std::vector<char> rows;
    size_t size = 0;
    std::vector<char> made;
    size_t made_size = 0;
    double counted = 0;
    uint64_t number = 0;  // its place in the order of writing
  };
  bool HandOn();
  void Run();
  // Makes and writes a block taken from the waiting ones (with the lock, given back
  // meanwhile), then frees it.
  void MakeAndWrite(std::unique_lock<std::mutex>& lock, Block& block);

  const Make make_;
  const Write write_;
  std::array<Block, kBlocks> blocks_;
  Block* current_ = nullptr;
  uint64_t handed_ = 0;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Block*> waiting_;
  std::vector<Block*> free_;
  uint64_t written_ = 0;  // blocks written, in order
  double counted_ = 0;
  bool done_ = false;  // no more blocks will come
  int error_ = 0;
  std::array<std::thread, 2> threads_;
};

}  // namespace jb::report

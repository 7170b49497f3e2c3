#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "dbase/big_buffer.h"
#include "dbase/frame_table.h"
#include "dbase/index_format.h"
#include "dbase/status.h"

namespace jb::dbase {

using ndx::kPageSize;

// Where the cache reads and writes the pages of one index file.
class PageStore {
 public:
  virtual ~PageStore() = default;
  // Up to count pages from first, one after another; got tells how many came (at least 1).
  virtual int16_t ReadPages(uint32_t first, uint8_t* data, uint32_t count, uint32_t& got) = 0;
  // count pages, one after another in the file from first.
  virtual int16_t WritePages(uint32_t first, const uint8_t* data, uint32_t count) = 0;
};

// The page buffers of all open indexes: a fixed number of 512-byte frames, found through
// a hash map and reused in clock order. A pointer it hands out stays valid until the next
// call on the cache, so callers never hold two pages at once.
class PageCache {
 public:
  explicit PageCache(size_t frames);

  int16_t Read(PageStore& store, uint32_t store_id, uint32_t page, const uint8_t*& data) {
    uint32_t frame = 0;
    if (const int16_t s = FrameOf(store, store_id, page, frame); s != status::kOk) return s;
    data = Bytes(frame);
    return status::kOk;
  }
  // As Read, and the page counts as changed.
  int16_t Modify(PageStore& store, uint32_t store_id, uint32_t page, uint8_t*& data) {
    uint32_t frame = 0;
    if (const int16_t s = FrameOf(store, store_id, page, frame); s != status::kOk) return s;
    frames_[frame].dirty = true;
    data = Bytes(frame);
    return status::kOk;
  }
  // A page that did not exist: zeros, changed, nothing read.
  int16_t Fresh(PageStore& store, uint32_t store_id, uint32_t page, uint8_t*& data);
  // Writes back the changed pages of one store, in page order.
  int16_t Flush(uint32_t store_id);
  // Drops every page of one store, changed or not.
  void Forget(uint32_t store_id);

  size_t Frames() const { return frames_.size(); }

 private:
  struct Frame {
    uint64_t key = 0;
    PageStore* store = nullptr;
    bool used = false;
    bool dirty = false;
  };
  static uint64_t Key(uint32_t store_id, uint32_t page) {
    return (static_cast<uint64_t>(store_id) << 32) | page;
  }
  // Whether a page is here, and in which frame. The pages used most (the upper levels of
  // a tree, the leaf of the last search, the page being walked) are remembered in a few
  // slots that stay in the processor's cache, so the table is seldom asked.
  bool Here(uint64_t key, uint32_t& frame) {
    Recent& recent = RecentSlot(key);
    if (recent.key == key && frames_[recent.frame].used && frames_[recent.frame].key == key) {
      frame = recent.frame;
    } else if (where_.Find(key, frame)) {
      Prefetch(Bytes(frame));
      recent = {key, frame};
    } else {
      return false;
    }
    referenced_[frame] = 1;
    return true;
  }
  // A binary search reads a few lines of a page one after the other; asking for all of
  // them at once lets the memory fetch them side by side.
  static void Prefetch(const uint8_t* page) {
    for (size_t line = 0; line < kPageSize; line += 64) __builtin_prefetch(page + line);
  }
  // The frame of a page, loaded when it is not here.
  int16_t FrameOf(PageStore& store, uint32_t store_id, uint32_t page, uint32_t& frame) {
    if (Here(Key(store_id, page), frame)) return status::kOk;
    return Locate(store, store_id, page, false, frame);
  }
  // Loads a page that is not here; fresh pages are zeroed instead of read.
  int16_t Locate(PageStore& store, uint32_t store_id, uint32_t page, bool fresh, uint32_t& frame);
  int16_t Evict(uint32_t& frame);
  int16_t WriteRun(uint32_t frame);
  void Place(uint32_t frame, PageStore& store, uint64_t key, bool referenced);
  static constexpr uint32_t kReadAhead = 16;
  // Pages in one write, 1 MiB: the system's cost of a write is mostly per piece of its cache.
  static constexpr size_t kMaxRun = 2048;
  uint8_t* Bytes(uint32_t frame) { return memory_.data() + static_cast<size_t>(frame) * kPageSize; }

  // Not cleared up front: the system gives memory to frames only as they come into use.
  BigBuffer memory_;
  std::vector<Frame> frames_;
  // Kept apart from the frames: a hit then touches only the table slot and the page.
  std::vector<uint8_t> referenced_;
  FrameTable where_;
  std::vector<uint32_t> run_frames_;
  std::vector<uint8_t> run_bytes_;
  std::vector<uint8_t> read_bytes_;
  // Where the last reads of a few files went, to see each one's sequence: a merge walks
  // one index while it searches another.
  struct Stream {
    uint32_t store_id = 0;
    uint32_t next_page = 0;
  };
  Stream& StreamOf(uint32_t store_id);
  std::array<Stream, 8> streams_{};
  size_t next_stream_ = 0;
  struct Recent {
    uint64_t key = 0;  // no page has key 0
    uint32_t frame = 0;
  };
  std::array<Recent, 32> recent_{};
  Recent& RecentSlot(uint64_t key) { return recent_[(key ^ (key >> 29)) % recent_.size()]; }
  size_t hand_ = 0;
  size_t used_ = 0;  // frames below this have been handed out at least once
};

}  // namespace jb::dbase

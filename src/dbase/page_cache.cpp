#include "dbase/page_cache.h"

#include <algorithm>
#include <cstring>

#include "dbase/status.h"

namespace jb::dbase {

PageCache::PageCache(size_t frames)
    : memory_(frames * kPageSize), frames_(frames), referenced_(frames, 0), where_(frames) {}

int16_t PageCache::Evict(uint32_t& frame) {
  if (used_ < frames_.size()) {
    frame = static_cast<uint32_t>(used_++);
    return status::kOk;
  }
  // Clock: a page used since the hand last passed gets another round. A page whose
  // write-back fails stays, and the failure is the caller's status.
  for (;;) {
    Frame& f = frames_[hand_];
    const auto index = static_cast<uint32_t>(hand_);
    hand_ = (hand_ + 1) % frames_.size();
    if (!f.used) {
      frame = index;
      return status::kOk;
    }
    if (referenced_[index] != 0) {
      referenced_[index] = 0;
      continue;
    }
    if (f.dirty) {
      if (const int16_t s = WriteRun(index); s != status::kOk) return s;
    }
    where_.Erase(f.key);
    f.used = false;
    frame = index;
    return status::kOk;
  }
}

int16_t PageCache::Locate(PageStore& store, uint32_t store_id, uint32_t page, bool fresh,
                          uint32_t& frame) {
  const uint64_t key = Key(store_id, page);
  if (fresh) {
    if (!where_.Find(key, frame)) {
      if (const int16_t s = Evict(frame); s != status::kOk) return s;
      Place(frame, store, key, true);
    }
    std::memset(Bytes(frame), 0, kPageSize);
  } else {
    // Pages asked for one after another (an index written in key order, walked) are read
    // ahead, in one call, as far as they are not here already.
    uint32_t count = 1, here = 0;
    Stream& stream = StreamOf(store_id);
    if (page == stream.next_page) {
      while (count < kReadAhead && !where_.Find(Key(store_id, page + count), here)) ++count;
    }
    read_bytes_.resize(count * kPageSize);
    uint32_t got = 0;
    if (const int16_t s = store.ReadPages(page, read_bytes_.data(), count, got); s != status::kOk) {
      return s;
    }
    stream.next_page = page + got;
    // The pages read ahead go in first and unreferenced: the first to go if unused.
    for (uint32_t i = 1; i < got; ++i) {
      uint32_t ahead = 0;
      if (Evict(ahead) != status::kOk) break;  // a write-back that fails shows up again later
      std::memcpy(Bytes(ahead), read_bytes_.data() + i * kPageSize, kPageSize);
      Place(ahead, store, Key(store_id, page + i), false);
    }
    if (const int16_t s = Evict(frame); s != status::kOk) return s;
    std::memcpy(Bytes(frame), read_bytes_.data(), kPageSize);
    Place(frame, store, key, true);
  }
  RecentSlot(key) = {key, frame};
  return status::kOk;
}

PageCache::Stream& PageCache::StreamOf(uint32_t store_id) {
  for (Stream& s : streams_) {
    if (s.store_id == store_id) return s;
  }
  Stream& taken = streams_[next_stream_];
  next_stream_ = (next_stream_ + 1) % streams_.size();
  taken = Stream{store_id, 0};
  return taken;
}

void PageCache::Place(uint32_t frame, PageStore& store, uint64_t key, bool referenced) {
  frames_[frame] = Frame{key, &store, true, false};
  referenced_[frame] = referenced ? 1 : 0;
  where_.Insert(key, frame);
}

int16_t PageCache::Fresh(PageStore& store, uint32_t store_id, uint32_t page, uint8_t*& data) {
  uint32_t frame = 0;
  if (const int16_t s = Locate(store, store_id, page, true, frame); s != status::kOk) return s;
  frames_[frame].dirty = true;
  referenced_[frame] = 1;
  data = Bytes(frame);
  return status::kOk;
}

int16_t PageCache::Flush(uint32_t store_id) {
  std::vector<std::pair<uint32_t, uint32_t>> dirty;  // page, frame
  for (uint32_t i = 0; i < used_; ++i) {
    const Frame& f = frames_[i];
    if (f.used && f.dirty && (f.key >> 32) == store_id) {
      dirty.emplace_back(static_cast<uint32_t>(f.key & 0xFFFFFFFFu), i);
    }
  }
  std::sort(dirty.begin(), dirty.end());
  for (const auto& [page, frame] : dirty) {
    if (!frames_[frame].dirty) continue;  // went out with a run before it
    if (const int16_t s = WriteRun(frame); s != status::kOk) return s;
  }
  return status::kOk;
}

// Writes a changed page together with the changed pages that follow it in the file, in
// one call: pages made one after another (keys arriving in order) go out as one write.
int16_t PageCache::WriteRun(uint32_t frame) {
  const Frame& first = frames_[frame];
  const uint32_t store_id = static_cast<uint32_t>(first.key >> 32);
  const auto page = static_cast<uint32_t>(first.key & 0xFFFFFFFFu);
  run_frames_.assign(1, frame);
  for (uint32_t next = page + 1; run_frames_.size() < kMaxRun; ++next) {
    uint32_t f = 0;
    if (!where_.Find(Key(store_id, next), f) || !frames_[f].dirty) break;
    run_frames_.push_back(f);
  }
  // Pages made one after another mostly lie in frames one after another too: they are
  // written from there, else gathered first.
  const uint8_t* bytes = Bytes(frame);
  bool gathered = false;
  for (size_t i = 1; i < run_frames_.size() && !gathered; ++i) {
    gathered = run_frames_[i] != frame + i;
  }
  if (gathered) {
    run_bytes_.resize(run_frames_.size() * kPageSize);
    for (size_t i = 0; i < run_frames_.size(); ++i) {
      std::memcpy(run_bytes_.data() + i * kPageSize, Bytes(run_frames_[i]), kPageSize);
    }
    bytes = run_bytes_.data();
  }
  if (const int16_t s =
          first.store->WritePages(page, bytes, static_cast<uint32_t>(run_frames_.size()));
      s != status::kOk) {
    return s;
  }
  for (uint32_t f : run_frames_) frames_[f].dirty = false;
  return status::kOk;
}

void PageCache::Forget(uint32_t store_id) {
  for (uint32_t i = 0; i < used_; ++i) {
    Frame& f = frames_[i];
    if (f.used && (f.key >> 32) == store_id) {
      where_.Erase(f.key);
      f = Frame{};
    }
  }
}

}  // namespace jb::dbase

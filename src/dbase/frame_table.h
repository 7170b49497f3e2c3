#pragma once

#include <cstdint>
#include <vector>

#include "dbase/big_buffer.h"

namespace jb::dbase {

// Page key to frame, by open addressing with linear probes: one memory access per look-up
// in the common case, where a node-based map costs several. Key 0 is never used.
class FrameTable {
 public:
  explicit FrameTable(size_t entries)
      : mask_(Capacity(entries) - 1),
        memory_(Capacity(entries) * sizeof(Slot)),
        slots_(reinterpret_cast<Slot*>(memory_.data())) {}

  bool Find(uint64_t key, uint32_t& frame) const {
    for (size_t i = Home(key);; i = (i + 1) & mask_) {
      if (slots_[i].key == key) {
        frame = slots_[i].frame;
        return true;
      }
      if (slots_[i].key == 0) return false;
    }
  }

  void Insert(uint64_t key, uint32_t frame) {
    size_t i = Home(key);
    while (slots_[i].key != 0 && slots_[i].key != key) i = (i + 1) & mask_;
    slots_[i] = {key, frame};
  }

  void Erase(uint64_t key) {
    size_t i = Home(key);
    while (slots_[i].key != key) {
      if (slots_[i].key == 0) return;
      i = (i + 1) & mask_;
    }
    // Close the gap: move back every later entry of the run that may no longer be found.
    for (size_t j = (i + 1) & mask_; slots_[j].key != 0; j = (j + 1) & mask_) {
      const size_t home = Home(slots_[j].key);
      const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
      if (!stays) {
        slots_[i] = slots_[j];
        i = j;
      }
    }
    slots_[i] = Slot{};
  }

 private:
  struct Slot {
    uint64_t key = 0;
    uint32_t frame = 0;
  };
  static size_t Capacity(size_t entries) {
    size_t capacity = 16;
    while (capacity < entries * 2) capacity *= 2;
    return capacity;
  }
  size_t Home(uint64_t key) const {
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & mask_;
  }
  size_t mask_;
  BigBuffer memory_;  // zeros from the system: every slot starts empty
  Slot* slots_;
};

}  // namespace jb::dbase

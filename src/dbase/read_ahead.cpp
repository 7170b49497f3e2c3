#include "dbase/read_ahead.h"

#include <signal.h>

#include <algorithm>
#include <cstring>
#include <system_error>
#include <utility>

namespace jb::dbase {
namespace {

// Records read ahead at a time: enough for the reads in file order to sweep the file,
// few enough that the slots stay in the processor's cache.
constexpr size_t kStretch = 4096;
// A walk passes some entries by without reading their records (a check's entries it
// has no use for): so many are looked past for the one asked for.
constexpr size_t kLookedPast = 64;

}  // namespace

ReadAhead::~ReadAhead() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  if (reader_.joinable()) reader_.join();
}

void ReadAhead::Follow(const Table& table, IndexCursor& walk) {
  Leave();
  if (!table.ReadsMapped() || table.Writable()) return;
  table_ = &table;
  walk_ = &walk;
}

void ReadAhead::Leave() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return stretches_[0].read && stretches_[1].read; });
  table_ = nullptr;
  walk_ = nullptr;
  begun_ = off_ = false;
  serving_ = at_ = 0;
  for (Stretch& stretch : stretches_) stretch.numbers.clear();
}

bool ReadAhead::Begin() {
  begun_ = true;
  Stretch& first = stretches_[0];
  walk_->HandOut(kStretch, first.numbers);
  size_t in_order = 0;
  for (size_t i = 1; i < first.numbers.size(); ++i) {
    if (first.numbers[i] == first.numbers[i - 1] + 1) ++in_order;
  }
  // Records in file order are read as cheaply from the mapping as from slots.
  if (first.numbers.size() < 2 || in_order >= first.numbers.size() * 7 / 8) return false;
  if (!reader_.joinable()) {
    // The reader takes no signal but the bus error of its copies: the stop signals stay
    // for the program's signalfd.
    sigset_t all, saved;
    sigfillset(&all);
    sigdelset(&all, SIGBUS);
    pthread_sigmask(SIG_SETMASK, &all, &saved);
    try {
      reader_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
      // no thread to be had: GetREC reads each record
    }
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    if (!reader_.joinable()) return false;
  }
  // The walk waits for the first stretch anyway: it is read here, the next one beside.
  ReadStretch(first);
  Request(stretches_[1]);
  return true;
}

bool ReadAhead::Serve(uint32_t number, std::string& buffer) {
  if (off_ || number == 0) return false;
  if (!begun_ && !Begin()) {
    off_ = true;
    return false;
  }
  Stretch* serving = &stretches_[serving_];
  if (at_ >= serving->numbers.size()) {
    // The next stretch, once read; the reader goes on to the one after.
    Stretch& next = stretches_[serving_ ^ 1];
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return next.read; });
    }
    Request(*serving);
    serving_ ^= 1;
    at_ = 0;
    serving = &next;
  }
  const size_t end = std::min(serving->numbers.size(), at_ + kLookedPast);
  for (size_t i = at_; i < end; ++i) {
    if (serving->numbers[i] != number) continue;
    const size_t length = table_->RecordLength();
    buffer.assign(reinterpret_cast<const char*>(serving->slots.data() + i * length), length);
    at_ = i + 1;
    return true;
  }
  return false;
}

void ReadAhead::Request(Stretch& stretch) {
  walk_->HandOut(kStretch, stretch.numbers);
  const std::lock_guard lock(mutex_);
  stretch.read = stretch.numbers.empty();
  if (!stretch.read) requested_ = &stretch;
  changed_.notify_all();
}

void ReadAhead::Run() {
  for (;;) {
    Stretch* stretch = nullptr;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stop_ || requested_ != nullptr; });
      if (stop_) return;
      stretch = std::exchange(requested_, nullptr);
    }
    ReadStretch(*stretch);
    {
      const std::lock_guard lock(mutex_);
      stretch->read = true;
    }
    changed_.notify_all();
  }
}

// In file order, straight into the slots.
void ReadAhead::ReadStretch(Stretch& stretch) {
  const size_t length = table_->RecordLength();
  stretch.slots.resize(stretch.numbers.size() * length);
  stretch.order.clear();
  for (size_t i = 0; i < stretch.numbers.size(); ++i) {
    stretch.order.emplace_back(stretch.numbers[i], static_cast<uint32_t>(i));
  }
  std::sort(stretch.order.begin(), stretch.order.end());
  for (const auto& [number, slot] : stretch.order) {
    if (!table_->ReadInto(number, stretch.slots.data() + size_t{slot} * length)) {
      stretch.numbers[slot] = 0;  // GetREC reads it, and meets what this read met
    }
  }
}

}  // namespace jb::dbase

/*
 * Passes blocks of rows from the caller to two threads and back, with one mutex and one condition
 * variable between them. HandOn numbers the full block, queues it and takes a free one; Run takes
 * blocks off the queue, and MakeAndWrite makes them side by side but writes them by number.
 */
#include "merge/report/rows_beside.h"

#include <cerrno>
#include <system_error>
#include <utility>

namespace jb::report {

RowsBeside::RowsBeside(Make make, Write write) : make_(std::move(make)), write_(std::move(write)) {
  for (Block& block : blocks_) {
    block.rows.resize(kBlockSize + kSlack);
    free_.push_back(&block);
  }
  current_ = free_.back();
  free_.pop_back();
  try {
    for (std::thread& thread : threads_) thread = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    // With one thread, or none, the blocks are made there, or as each fills.
  }
}

RowsBeside::~RowsBeside() {
  {
    // With an error set, blocks still waiting are neither made nor written, so the joins below end
    // soon.
    const std::lock_guard lock(mutex_);
    // Gone before Finish: what is left is let go.
    if (error_ == 0) error_ = ECANCELED;
    done_ = true;
  }
  changed_.notify_all();
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

void RowsBeside::MakeAndWrite(std::unique_lock<std::mutex>& lock, Block& block) {
  // After a failure the rest is let go, so that the caller never waits for nothing.
  if (error_ == 0) {
    lock.unlock();
    block.counted = 0;
    block.made_size =
        make_(block.rows.data(), block.rows.data() + block.size, block.made, block.counted);
    lock.lock();
  }
  // One block's number equals written_ at a time, so write_ never runs twice at once, though the
  // lock is given back around it.
  changed_.wait(lock, [&] { return written_ == block.number; });
  if (error_ == 0) {
    lock.unlock();
    const int error = write_(block.made.data(), block.made_size);
    lock.lock();
    if (error != 0 && error_ == 0) error_ = error;
    counted_ += block.counted;
  }
  // Counted after a failure too, or the threads holding later numbers, and Finish, would wait for
  // ever.
  ++written_;
  block.size = 0;
  free_.push_back(&block);
  changed_.notify_all();
}

void RowsBeside::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !waiting_.empty() || done_; });
    if (waiting_.empty()) return;
    Block* block = waiting_.front();
    waiting_.pop_front();
    MakeAndWrite(lock, *block);
  }
}

bool RowsBeside::HandOn() {
  std::unique_lock lock(mutex_);
  current_->number = handed_++;
  // The first thread is started first, so if it is not running neither is the second.
  if (!threads_[0].joinable()) {
    MakeAndWrite(lock, *current_);
  } else {
    waiting_.push_back(current_);
    changed_.notify_all();
  }
  changed_.wait(lock, [this] { return !free_.empty(); });
  current_ = free_.back();
  free_.pop_back();
  current_->size = 0;
  return error_ == 0;
}

int RowsBeside::Finish(double& counted) {
  if (current_->size > 0 && !HandOn()) return Error();
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return written_ == handed_; });
  counted = counted_;
  return error_;
}

int RowsBeside::Error() {
  const std::lock_guard lock(mutex_);
  return error_;
}

}  // namespace jb::report

#pragma once

#include <signal.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace jb::pc {

// Lets something costly (a redraw, a look for signals) happen at most once an interval,
// at the next change of the screen after it: once the interval has passed since the last
// Restart, a thread of its own raises the flag that text memory looks at before it tells
// of a change. So time decides, at whatever pace the screen changes, and a change costs
// a look at a flag, not at a clock. While the flag stays raised (nothing changed, the
// program waits) the thread sleeps.
class Pace {
 public:
  Pace(std::chrono::milliseconds interval, std::atomic<bool>& flag)
      : interval_(interval), flag_(flag) {
    // The thread takes no signal: the stop signals stay for the program's signalfd.
    sigset_t all, saved;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &saved);
    thread_ = std::thread([this] { Run(); });
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  }
  ~Pace() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  Pace(const Pace&) = delete;
  Pace& operator=(const Pace&) = delete;

  // It just happened: the flag is lowered and the interval starts again.
  void Restart() {
    {
      std::lock_guard lock(mutex_);
      due_ = std::chrono::steady_clock::now() + interval_;
      raised_ = false;
      flag_.store(false, std::memory_order_relaxed);
    }
    wake_.notify_one();
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
      if (raised_) {
        wake_.wait(lock);
      } else if (std::chrono::steady_clock::now() < due_) {
        wake_.wait_until(lock, due_);
      } else {
        raised_ = true;
        flag_.store(true, std::memory_order_relaxed);
      }
    }
  }

  const std::chrono::milliseconds interval_;
  std::atomic<bool>& flag_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::chrono::steady_clock::time_point due_ = std::chrono::steady_clock::now() + interval_;
  bool raised_ = false;
  bool stop_ = false;
  std::thread thread_;  // last: it starts once the rest is there
};

}  // namespace jb::pc

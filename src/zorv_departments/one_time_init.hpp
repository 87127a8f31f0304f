#pragma once

#include <atomic>
#include <mutex>
#include <utility>

namespace zavuro {

// Runs an initialisation exactly once, however many threads ask for it first
// at the same time. The first caller runs it while holding the lock, so late
// arrivals block until it has finished; once it is done, callers see the
// finished flag with an acquire load and take no lock at all. If the
// initialisation throws, it counts as not run and the next caller tries again.
//
// Its constructor is constexpr, so a namespace-scope instance is ready before
// any dynamic initialisation runs.
class OneTimeInit {
 public:
  constexpr OneTimeInit() = default;

  OneTimeInit(const OneTimeInit&) = delete;
  OneTimeInit& operator=(const OneTimeInit&) = delete;

  template <typename Init>
  void run(Init&& init) {
    if (done_.load(std::memory_order_acquire)) {
      return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (done_.load(std::memory_order_relaxed)) {
      return;
    }
    std::forward<Init>(init)();
    done_.store(true, std::memory_order_release);
  }

  bool done() const { return done_.load(std::memory_order_acquire); }

 private:
  std::atomic<bool> done_{false};
  std::mutex mutex_;
};

}  // namespace zavuro

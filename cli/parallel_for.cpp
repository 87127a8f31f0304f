/*
 * Hands out indexes from one shared counter to several threads, the calling one included, and
 * returns when all have finished.
 */
#include "parallel_for.hpp"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace qor_cli {

void parallel_for(std::size_t count, const std::function<void(std::size_t)>& task) {
  // hardware_concurrency() may return 0 when the number is unknown.
  const std::size_t cores = std::max(1U, std::thread::hardware_concurrency());
  // With 8 cores and 3 tasks, 3 workers run: two new threads and the caller.
  const std::size_t worker_count = std::min(cores, count);
  if (worker_count <= 1) {
    for (std::size_t i = 0; i < count; ++i) {
      task(i);
    }
    return;
  }
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    // The atomic increment gives each index to one worker, and a slow task does not hold up the
    // others.
    for (std::size_t i = next++; i < count; i = next++) {
      task(i);
    }
  };
  std::vector<std::thread> workers;
  workers.reserve(worker_count - 1);
  for (std::size_t w = 1; w < worker_count; ++w) {
    workers.emplace_back(work);
  }
  work();
  for (std::thread& worker : workers) {
    worker.join();
  }
}

}  // namespace qor_cli

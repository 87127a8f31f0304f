#include <gtest/gtest.h>

#include <cstddef>

#include "format/ring_queue.hpp"

namespace zavuro::format {
namespace {

// Taking one item for every two pushed wraps the ring around before each
// time it grows, with items in flight across the wrap.
TEST(RingQueue, KeepsItsOrderWhileItWrapsAndGrows) {
  RingQueue<std::size_t> queue(4);
  std::size_t pushed = 0;
  std::size_t taken = 0;
  for (std::size_t round = 0; round < 100; ++round) {
    queue.push(pushed++);
    queue.push(pushed++);
    ASSERT_EQ(queue.size(), pushed - taken);
    for (std::size_t ahead = 0; ahead < queue.size(); ++ahead) {
      ASSERT_EQ(queue.at(ahead), taken + ahead);
    }
    ASSERT_EQ(queue.take(), taken++);
  }
  while (queue.size() > 0) {
    ASSERT_EQ(queue.take(), taken++);
  }
  EXPECT_EQ(taken, pushed);
}

}  // namespace
}  // namespace zavuro::format

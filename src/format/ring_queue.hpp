#pragma once

#include <cstddef>
#include <vector>

namespace zavuro::format {

// A first-in first-out queue in a ring of a power-of-two size, which doubles
// when full.
template <typename Item>
class RingQueue {
 public:
  explicit RingQueue(std::size_t first_size) : items_(first_size), mask_(first_size - 1) {}

  std::size_t size() const { return pushed_ - taken_; }
  // The item `ahead` places after the first one (0: the first one).
  const Item& at(std::size_t ahead) const { return items_[(taken_ + ahead) & mask_]; }

  void push(const Item& item) {
    if (size() > mask_) [[unlikely]] {
      grow();
    }
    items_[pushed_++ & mask_] = item;
  }
  const Item& take() { return items_[taken_++ & mask_]; }

 private:
  void grow() {
    std::vector<Item> grown(items_.size() * 2);
    for (std::size_t count = taken_; count != pushed_; ++count) {
      grown[count & (grown.size() - 1)] = items_[count & mask_];
    }
    items_ = std::move(grown);
    mask_ = items_.size() - 1;
  }

  std::vector<Item> items_;
  std::size_t mask_;
  // Counts of the items ever taken and pushed.
  std::size_t taken_ = 0;
  std::size_t pushed_ = 0;
};

}  // namespace zavuro::format

/*
 * Checks zavuro::stable_sort in two ways. The first test sorts keys full of ties and compares the
 * outcome with an order that can be worked out independently. The second sorts move-only pointers
 * and follows the elements of equal value by address. In both, the comparator sees only the key,
 * so a broken tie shows up as a changed order.
 */
#include "base/stable_sort.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace zavuro {
namespace {

// Keys with many ties, each tagged with its place: the stable order is the
// one sorted by key, then by place.
std::vector<std::pair<int, std::size_t>> tagged_keys(std::size_t size, int distinct,
                                                     std::mt19937& random) {
  std::uniform_int_distribution<int> key(0, distinct - 1);
  std::vector<std::pair<int, std::size_t>> keys;
  for (std::size_t i = 0; i < size; ++i) {
    keys.emplace_back(key(random), i);
  }
  return keys;
}

TEST(StableSort, KeepsEqualElementsInTheirOrder) {
  std::mt19937 random(7);
  for (std::size_t size : {0, 1, 2, 15, 16, 17, 31, 32, 33, 100, 1000, 4097}) {
    for (int distinct : {1, 3, 1000}) {
      std::vector<std::pair<int, std::size_t>> keys = tagged_keys(size, distinct, random);
      std::vector<std::pair<int, std::size_t>> expected = keys;
      // Pairs compare by key and then by place, and no two places are equal. Only one sorted order
      // exists, so std::sort need not be stable to produce it.
      std::sort(expected.begin(), expected.end());
      zavuro::stable_sort(keys.begin(), keys.end(),
                          [](const auto& a, const auto& b) { return a.first < b.first; });
      EXPECT_EQ(keys, expected) << size << " elements, " << distinct << " keys";
    }
  }
}

TEST(StableSort, MovesElementsThatCannotBeCopied) {
  std::vector<std::unique_ptr<int>> values;
  for (int value : {5, 3, 9, 3, 1, 8, 2, 7, 6, 4, 0, 9, 1, 5, 3, 8, 2, 7, 6, 4, 0}) {
    values.push_back(std::make_unique<int>(value));
  }
  // Moving a unique_ptr leaves its pointee where it is, so these addresses tell the three equal 3s
  // apart after the sort.
  std::vector<const int*> threes;
  for (const auto& value : values) {
    if (*value == 3) {
      threes.push_back(value.get());
    }
  }
  zavuro::stable_sort(values.begin(), values.end(),
                      [](const auto& a, const auto& b) { return *a > *b; });
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end(),
                             [](const auto& a, const auto& b) { return *a > *b; }));
  std::vector<const int*> threes_after;
  for (const auto& value : values) {
    if (*value == 3) {
      threes_after.push_back(value.get());
    }
  }
  EXPECT_EQ(threes_after, threes);
}

}  // namespace
}  // namespace zavuro

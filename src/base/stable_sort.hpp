#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace zavuro {

// Sorts [first, last) by `less` keeping equal elements in their order: the
// order std::stable_sort gives. libstdc++ 12's std::stable_sort takes its
// buffer from std::get_temporary_buffer, which newer compilers deprecate;
// this one merges through a vector. Runs of a few elements are sorted by
// insertion, then merged in pairs until one is left.
template <std::random_access_iterator Iterator, typename Less>
void stable_sort(Iterator first, Iterator last, Less less) {
  using Value = std::iter_value_t<Iterator>;
  constexpr std::ptrdiff_t kRun = 16;
  const std::ptrdiff_t size = last - first;
  for (std::ptrdiff_t start = 0; start < size; start += kRun) {
    const Iterator run_end = first + std::min(start + kRun, size);
    for (Iterator next = first + start + 1; next < run_end; ++next) {
      Value value = std::move(*next);
      Iterator hole = next;
      for (; hole != first + start && less(value, *(hole - 1)); --hole) {
        *hole = std::move(*(hole - 1));
      }
      *hole = std::move(value);
    }
  }
  std::vector<Value> merged;
  for (std::ptrdiff_t width = kRun; width < size; width *= 2) {
    merged.clear();
    merged.reserve(static_cast<std::size_t>(size));
    for (std::ptrdiff_t start = 0; start < size; start += 2 * width) {
      const Iterator middle = first + std::min(start + width, size);
      const Iterator end = first + std::min(start + 2 * width, size);
      std::merge(std::make_move_iterator(first + start), std::make_move_iterator(middle),
                 std::make_move_iterator(middle), std::make_move_iterator(end),
                 std::back_inserter(merged), less);
    }
    std::move(merged.begin(), merged.end(), first);
  }
}

}  // namespace zavuro

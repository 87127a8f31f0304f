/*
 * Cuts a catalog text into views and sorts them by bytes, so that membership is a binary search.
 * The views point into the text, which must outlive them.
 */
#include "zorv_departments/catalog.hpp"

#include <algorithm>
#include <string>

#include "base/internal_fault.hpp"

namespace zavuro {

void fill_sorted_catalog(std::string_view text, std::span<std::string_view> out) {
  std::size_t filled = 0;
  for_each_catalog_line(text, [&](std::string_view line) {
    if (filled == out.size()) {
      throw InternalFault("catalog storage is smaller than its text");
    }
    out[filled++] = line;
  });
  // Slots left unfilled would be empty views, which sort to the front and make the empty code look
  // like a member.
  if (filled != out.size()) {
    throw InternalFault("catalog storage is larger than its text");
  }
  std::ranges::sort(out);
}

std::vector<std::string_view> build_sorted_catalog(std::string_view text) {
  std::vector<std::string_view> catalog(count_catalog_lines(text));
  fill_sorted_catalog(text, catalog);
  return catalog;
}

bool sorted_catalog_contains(std::span<const std::string_view> catalog, std::string_view code) {
  return std::ranges::binary_search(catalog, code);
}

}  // namespace zavuro

#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace zavuro {

// Calls `visit` with each line of a catalog text. A line ends at a line feed,
// and a carriage return just before that line feed goes with it; the text
// after the last line feed is the last line unless it is empty.
template <typename Visit>
constexpr void for_each_catalog_line(std::string_view text, Visit&& visit) {
  std::size_t line_start = 0;
  while (line_start < text.size()) {
    const std::size_t line_feed = text.find('\n', line_start);
    if (line_feed == std::string_view::npos) {
      visit(text.substr(line_start));
      return;
    }
    std::size_t line_end = line_feed;
    if (line_end > line_start && text[line_end - 1] == '\r') {
      --line_end;
    }
    visit(text.substr(line_start, line_end - line_start));
    line_start = line_feed + 1;
  }
}

constexpr std::size_t count_catalog_lines(std::string_view text) {
  std::size_t count = 0;
  for_each_catalog_line(text, [&count](std::string_view) { ++count; });
  return count;
}

// Writes the lines of `text` into `out`, which must hold exactly
// count_catalog_lines(text) entries, and sorts them by their bytes.
void fill_sorted_catalog(std::string_view text, std::span<std::string_view> out);

// The lines of `text` sorted by their bytes, in a vector of exactly that size.
std::vector<std::string_view> build_sorted_catalog(std::string_view text);

// Exact, case-sensitive membership in a catalog sorted by bytes.
bool sorted_catalog_contains(std::span<const std::string_view> catalog, std::string_view code);

}  // namespace zavuro

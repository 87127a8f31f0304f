#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace zavuro {

// The number of line feeds before offsets of one text: cheap when the offsets
// come in ascending order, as the statements of a document do.
class LineFeedCount {
 public:
  explicit LineFeedCount(std::string_view text) : text_(text) {}

  std::size_t before(std::size_t offset) {
    if (offset < counted_to_) {
      counted_to_ = 0;
      line_feeds_ = 0;
    }
    line_feeds_ += static_cast<std::size_t>(
        std::ranges::count(text_.substr(counted_to_, offset - counted_to_), '\n'));
    counted_to_ = offset;
    return line_feeds_;
  }

 private:
  std::string_view text_;
  std::size_t counted_to_ = 0;
  std::size_t line_feeds_ = 0;
};

}  // namespace zavuro

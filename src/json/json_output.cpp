#include "json/json_output.hpp"

#include <algorithm>
#include <utility>

namespace zavuro {

namespace {

// Sets the length of `text` to `size` without filling what lies beyond its
// old length: every byte past the write position is written before it is
// read or kept.
void resize_unfilled(std::string& text, std::size_t size) {
  text.resize_and_overwrite(size, [](char*, std::size_t count) { return count; });
}

}  // namespace

JsonOutput::JsonOutput(std::size_t expected_size) {
  resize_unfilled(text_, std::max<std::size_t>(expected_size, 64));
  next_ = text_.data();
  end_ = next_ + text_.size();
}

void JsonOutput::grow(std::size_t count) {
  const std::size_t used = static_cast<std::size_t>(next_ - text_.data());
  // Only the written bytes move to the larger block.
  text_.resize(used);
  resize_unfilled(text_, std::max(2 * used, used + count));
  next_ = text_.data() + used;
  end_ = text_.data() + text_.size();
}

std::string JsonOutput::finish() && {
  text_.resize(static_cast<std::size_t>(next_ - text_.data()));
  next_ = end_ = nullptr;
  return std::move(text_);
}

}  // namespace zavuro

#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace zavuro {

// A growing text written through a pointer: callers ask for room ahead of a
// write, then write without further checks.
class JsonOutput {
 public:
  explicit JsonOutput(std::size_t expected_size);

  // Makes room for `count` more bytes.
  void reserve(std::size_t count) {
    if (static_cast<std::size_t>(end_ - next_) < count) {
      grow(count);
    }
  }

  // The unchecked writes: each needs room reserved before it.
  char*& position() { return next_; }
  void put(char byte) { *next_++ = byte; }
  void put(std::string_view text) {
    std::memcpy(next_, text.data(), text.size());
    next_ += text.size();
  }

  std::string finish() &&;

 private:
  void grow(std::size_t count);

  std::string text_;
  char* next_ = nullptr;
  char* end_ = nullptr;
};

}  // namespace zavuro

#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fast_path/byte_classes.hpp"
#include "tree/utf8_length.hpp"

namespace zavuro::fast_path {

// The input as bytes, and the runs of bytes the grammar scans without rules
// inside. Positions are std::size_t so that a few bytes of lookahead past the
// end never wrap.
class Text {
 public:
  explicit Text(std::string_view input)
      : data_(reinterpret_cast<const unsigned char*>(input.data())), size_(input.size()) {}

  std::size_t size() const { return size_; }

  // The byte at `at`, or 0 past the end (0 belongs to no class and is no
  // punctuation, so the end stops every run and matches no literal).
  unsigned char at(std::size_t at) const { return at < size_ ? data_[at] : 0; }

  bool in(std::size_t at, std::uint8_t classes) const { return in_class(this->at(at), classes); }

  bool starts_with(std::size_t at, std::string_view word) const {
    if (size_ - at < word.size()) {
      return false;
    }
    return std::equal(word.begin(), word.end(), data_ + at,
                      [](char a, unsigned char b) { return static_cast<unsigned char>(a) == b; });
  }

  std::string_view view(std::size_t start, std::size_t end) const {
    return {reinterpret_cast<const char*>(data_ + start), end - start};
  }

  // The end of the run of bytes of `classes` from `at` on.
  std::size_t run_end(std::size_t at, std::uint8_t classes) const {
    while (at < size_ && in_class(data_[at], classes)) {
      ++at;
    }
    return at;
  }

  // Past blanks and "//" comments from `at` on.
  std::size_t skip_blanks_and_comments(std::size_t at) const {
    while (at < size_) {
      const unsigned char byte = data_[at];
      if (in_class(byte, kBlank)) {
        ++at;
      } else if (byte == '/' && at + 1 < size_ && data_[at + 1] == '/') {
        at = comment_end(at + 2);
      } else {
        break;
      }
    }
    return at;
  }

  // The line feed that ends the comment text from `at` on, or the end.
  // Characters are stepped over whole, so a stray lead byte may carry a line
  // feed into the comment.
  std::size_t comment_end(std::size_t at) const {
    while (true) {
      at = plain_run_end(at, kPlainCommentChar);
      if (at == size_ || data_[at] == '\n') {
        return at;
      }
      at += character_length(at);
    }
  }

  // The byte that ends the string text from `at` on: its closing '"', a CR
  // or LF, or the end. Doubled quotes stand for one.
  std::size_t string_text_end(std::size_t at) const {
    while (true) {
      at = plain_run_end(at, kPlainStringChar);
      if (at == size_) {
        return at;
      }
      const unsigned char byte = data_[at];
      if (byte == '"') {
        if (at + 1 < size_ && data_[at + 1] == '"') {
          at += 2;
          continue;
        }
        return at;
      }
      if (byte == '\r' || byte == '\n') {
        return at;
      }
      at += character_length(at);
    }
  }

 private:
  // The length of the multibyte character at `at`, cut short by the end.
  std::size_t character_length(std::size_t at) const {
    return std::min(utf8_length(data_[at]), size_ - at);
  }

  std::size_t plain_run_end(std::size_t at, std::uint8_t plain) const {
    while (at < size_ && in_class(data_[at], plain)) {
      ++at;
    }
    return at;
  }

  const unsigned char* data_;
  std::size_t size_;
};

}  // namespace zavuro::fast_path

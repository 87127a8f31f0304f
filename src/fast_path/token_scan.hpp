#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "fast_path/byte_classes.hpp"
#include "tree/utf8_length.hpp"

namespace zavuro::fast_path {

// A copy of the input followed by kPadding bytes of 0xFF, and the runs of
// bytes the grammar scans without rules inside. 0xFF belongs to no class, is
// no plain character of a string or comment and matches no literal, so every
// scan stops at the end without comparing positions with the size; the
// padding is longer than any lookahead (the longest keyword) past the end.
// A reader that has gone far enough may drop the copy of the bytes before it.
class Text {
 public:
  static constexpr std::size_t kPadding = 16;

  explicit Text(std::string_view input) : input_(input), size_(input.size()) { copy_from(0); }

  // Frees the copy of the bytes before `start` when they are most of it: no
  // position before `start` is read after this.
  void drop_before(std::size_t start) {
    if (start - copy_start_ >= kLeastDropped && start - copy_start_ >= size_ - start) {
      copy_from(start);
    }
  }

  std::size_t size() const { return size_; }

  // The byte at `at`, which may lie up to kPadding bytes past the end.
  unsigned char at(std::size_t at) const { return bytes_[at]; }

  bool in(std::size_t at, std::uint8_t classes) const { return in_class(bytes_[at], classes); }

  bool starts_with(std::size_t at, std::string_view word) const {
    return std::memcmp(bytes_ + at, word.data(), word.size()) == 0;
  }

  std::string_view view(std::size_t start, std::size_t end) const {
    return {reinterpret_cast<const char*>(bytes_ + start), end - start};
  }

  // The end of the run of bytes of `classes` from `at` on.
  std::size_t run_end(std::size_t at, std::uint8_t classes) const {
    // Four bytes a step: the padding ends the run before the step can pass it.
    while (true) {
      if (!in_class(bytes_[at], classes)) {
        return at;
      }
      if (!in_class(bytes_[at + 1], classes)) {
        return at + 1;
      }
      if (!in_class(bytes_[at + 2], classes)) {
        return at + 2;
      }
      if (!in_class(bytes_[at + 3], classes)) {
        return at + 3;
      }
      at += 4;
    }
  }

  // Past blanks and "//" comments from `at` on.
  std::size_t skip_blanks_and_comments(std::size_t at) const {
    if (!in_class(bytes_[at], kSkipStart)) {
      return at;
    }
    // Most skips pass one space.
    if (bytes_[at] == ' ' && !in_class(bytes_[at + 1], kSkipStart)) {
      return at + 1;
    }
    while (true) {
      const unsigned char byte = bytes_[at];
      if (in_class(byte, kBlank)) {
        ++at;
      } else if (byte == '/' && bytes_[at + 1] == '/') {
        at = comment_end(at + 2);
      } else {
        return at;
      }
    }
  }

  // The line feed that ends the comment text from `at` on, or the end.
  // Characters are stepped over whole, so a stray lead byte may carry a line
  // feed into the comment.
  [[gnu::noinline]] std::size_t comment_end(std::size_t at) const {
    while (true) {
      at = comment_run_end(at);
      if (at == size_ || bytes_[at] == '\n') {
        return at;
      }
      at += character_length(at);
    }
  }

  // The byte that ends the string text from `at` on: its closing '"', a CR
  // or LF, or the end. Doubled quotes stand for one.
  std::size_t string_text_end(std::size_t at) const {
    while (true) {
      at = run_end(at, kPlainStringChar);
      if (at == size_) {
        return at;
      }
      const unsigned char byte = bytes_[at];
      if (byte == '"') {
        if (bytes_[at + 1] == '"') {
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
  // The end of the run of ASCII bytes other than LF, eight bytes a step: a
  // word stops at its lowest byte that has the top bit set or is an LF (the
  // lowest zero byte of the word's exclusive or with LFs is found exactly).
  // The padding ends the run.
  std::size_t comment_run_end(std::size_t at) const {
    if constexpr (std::endian::native == std::endian::little) {
      constexpr std::uint64_t kOnes = 0x0101010101010101;
      constexpr std::uint64_t kTops = 0x8080808080808080;
      while (true) {
        std::uint64_t word;
        std::memcpy(&word, bytes_ + at, sizeof word);
        const std::uint64_t line_feeds = word ^ (kOnes * '\n');
        const std::uint64_t stops = (word | ((line_feeds - kOnes) & ~line_feeds)) & kTops;
        if (stops != 0) {
          return at + static_cast<std::size_t>(std::countr_zero(stops) / 8);
        }
        at += sizeof word;
      }
    } else {
      return run_end(at, kPlainCommentChar);
    }
  }

  // The length of the multibyte character at `at`, cut short by the end.
  std::size_t character_length(std::size_t at) const {
    return std::min(utf8_length(bytes_[at]), size_ - at);
  }

  // At least this many bytes are dropped at once, so that the bytes copied
  // again stay few.
  static constexpr std::size_t kLeastDropped = 64 * 1024;

  void copy_from(std::size_t start) {
    const std::size_t length = size_ - start;
    auto copy = std::make_unique_for_overwrite<unsigned char[]>(length + kPadding);
    // In pieces that memcpy moves with vector instructions; a single large
    // copy may be done as a string instruction, which valgrind counts byte
    // by byte.
    constexpr std::size_t kPiece = 1024;
    for (std::size_t done = 0; done < length; done += kPiece) {
      std::memcpy(copy.get() + done, input_.data() + start + done, std::min(kPiece, length - done));
    }
    std::memset(copy.get() + length, 0xFF, kPadding);
    copy_ = std::move(copy);
    copy_start_ = start;
    // Position p is at bytes_[p]: the copy's address less its start, in
    // integers, since the pointer would lie before the copy.
    bytes_ = reinterpret_cast<const unsigned char*>(reinterpret_cast<std::uintptr_t>(copy_.get()) -
                                                    start);
  }

  std::string_view input_;
  std::size_t size_;
  std::unique_ptr<unsigned char[]> copy_;
  std::size_t copy_start_ = 0;
  const unsigned char* bytes_ = nullptr;
};

}  // namespace zavuro::fast_path

#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace zavuro::format {

// The output text with its current line. Indentation is written with the
// first content of a line, so no line ends in blanks. The text is written
// into a string sized ahead, which `finish` cuts to what was written.
class LineWriter {
 public:
  LineWriter(std::string_view line_end, std::size_t expected_bytes) : line_end_(line_end) {
    text_.resize(expected_bytes);
  }

  bool empty() const { return length_ == 0; }
  std::size_t size() const { return length_; }
  bool line_empty() const { return line_empty_; }
  std::size_t column() const { return column_; }
  std::size_t line_indent() const { return indent_; }

  void new_line(std::size_t indent, bool blank_line) {
    make_room(2 * line_end_.size());
    char* at = text_.data() + length_;
    for (std::size_t line = blank_line ? 2 : 1; line > 0; --line) {
      for (const char byte : line_end_) {
        *at++ = byte;
      }
    }
    length_ = static_cast<std::size_t>(at - text_.data());
    line_empty_ = true;
    column_ = 0;
    indent_ = indent;
  }
  // Indents the first line of a text that begins with a comment or a token.
  void set_first_indent(std::size_t indent) { indent_ = indent; }

  void write(std::string_view content, std::size_t width) {
    // Room for the indentation written in blocks of eight and the content
    // written in words that may reach past it.
    make_room(indent_ + kSpaces.size() + content.size());
    char* at = text_.data() + length_;
    if (line_empty_) {
      for (std::size_t filled = 0; filled < indent_; filled += kSpaces.size()) {
        std::memcpy(at + filled, kSpaces.data(), kSpaces.size());
      }
      at += indent_;
      column_ = indent_;
      line_empty_ = false;
    }
    copy(content, at);
    length_ = static_cast<std::size_t>(at - text_.data()) + content.size();
    column_ += width;
  }
  void space() {
    make_room(1);
    text_[length_++] = ' ';
    ++column_;
  }
  std::string finish(bool line_end) {
    if (line_end && length_ > 0) {
      append(line_end_);
    }
    text_.resize(length_);
    return std::move(text_);
  }

 private:
  static constexpr std::string_view kSpaces = "        ";

  // Copies a short text without a call: two words or two halves that
  // overlap, reading no byte outside the text.
  static void copy(std::string_view content, char* at) {
    const std::size_t size = content.size();
    const char* from = content.data();
    if (size >= 8 && size <= 16) {
      copy_word<8>(from, at);
      copy_word<8>(from + size - 8, at + size - 8);
    } else if (size >= 4 && size < 8) {
      copy_word<4>(from, at);
      copy_word<4>(from + size - 4, at + size - 4);
    } else if (size > 0 && size < 4) {
      at[0] = from[0];
      at[size / 2] = from[size / 2];
      at[size - 1] = from[size - 1];
    } else if (size > 16) {
      std::memcpy(at, from, size);
    }
  }
  template <std::size_t Bytes>
  static void copy_word(const char* from, char* at) {
    char word[Bytes];
    std::memcpy(word, from, Bytes);
    std::memcpy(at, word, Bytes);
  }

  void make_room(std::size_t bytes) {
    if (length_ + bytes > text_.size()) {
      text_.resize(std::max(text_.size() * 2, length_ + bytes));
    }
  }
  void append(std::string_view bytes) {
    make_room(bytes.size());
    std::memcpy(text_.data() + length_, bytes.data(), bytes.size());
    length_ += bytes.size();
  }

  std::string_view line_end_;
  std::string text_;
  std::size_t length_ = 0;
  std::size_t column_ = 0;
  std::size_t indent_ = 0;
  bool line_empty_ = true;
};

}  // namespace zavuro::format

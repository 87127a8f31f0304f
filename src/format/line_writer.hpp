#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace zavuro::format {

// The output text with its current line. Indentation is written with the
// first content of a line, so no line ends in blanks. The text is written
// into a string sized ahead, which `finish` cuts to what was written. What is
// written is taken from `source`.
class LineWriter {
 public:
  LineWriter(std::string_view line_end, std::size_t expected_bytes, std::string_view source)
      : line_end_(line_end), source_end_(source.data() + source.size()) {
    grow_to(expected_bytes);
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
    // written in blocks that may reach past it.
    make_room(indent_ + kSpaces.size() + content.size() + kCopyBlock);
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
  static constexpr std::size_t kCopyBlock = 16;

  // Copies a text, one of up to kCopyBlock bytes in one block without a
  // call where the source has that many bytes from it on.
  void copy(std::string_view content, char* at) const {
    const std::size_t size = content.size();
    const char* from = content.data();
    if (size <= kCopyBlock && static_cast<std::size_t>(source_end_ - from) >= kCopyBlock) {
      copy_word<kCopyBlock>(from, at);
    } else {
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
    if (length_ + bytes > room_) [[unlikely]] {
      grow_to(std::max(room_ * 2, length_ + bytes));
    }
  }
  // Bytes past those written are written before they are read: none is set.
  void grow_to(std::size_t room) {
    text_.resize_and_overwrite(room, [](char*, std::size_t size) { return size; });
    room_ = room;
  }
  void append(std::string_view bytes) {
    make_room(bytes.size());
    std::memcpy(text_.data() + length_, bytes.data(), bytes.size());
    length_ += bytes.size();
  }

  std::string_view line_end_;
  const char* source_end_;
  std::string text_;
  // The size of text_, of which the first length_ bytes are written.
  std::size_t room_ = 0;
  std::size_t length_ = 0;
  std::size_t column_ = 0;
  std::size_t indent_ = 0;
  bool line_empty_ = true;
};

}  // namespace zavuro::format

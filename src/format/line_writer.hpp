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
    grow(expected_bytes);
  }
  // It points into its own text.
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  bool empty() const { return size() == 0; }
  std::size_t size() const { return static_cast<std::size_t>(at_ - text_.data()); }
  bool line_empty() const { return line_empty_; }
  std::size_t column() const { return column_; }
  std::size_t line_indent() const { return indent_; }

  void new_line(std::size_t indent, bool blank_line) {
    make_room(2 * line_end_.size());
    for (std::size_t line = blank_line ? 2 : 1; line > 0; --line) {
      for (const char byte : line_end_) {
        *at_++ = byte;
      }
    }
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
    if (line_empty_) {
      for (std::size_t filled = 0; filled < indent_; filled += kSpaces.size()) {
        std::memcpy(at_ + filled, kSpaces.data(), kSpaces.size());
      }
      at_ += indent_;
      column_ = indent_;
      line_empty_ = false;
    }
    copy(content);
    at_ += content.size();
    column_ += width;
  }
  void space() {
    make_room(1);
    *at_++ = ' ';
    ++column_;
  }
  std::string finish(bool line_end) {
    if (line_end && !empty()) {
      make_room(line_end_.size());
      for (const char byte : line_end_) {
        *at_++ = byte;
      }
    }
    text_.resize(size());
    return std::move(text_);
  }

 private:
  static constexpr std::string_view kSpaces = "        ";
  static constexpr std::size_t kCopyBlock = 16;

  // Copies a text to at_, one of up to kCopyBlock bytes in one block without
  // a call where the source has that many bytes from it on.
  void copy(std::string_view content) const {
    const char* from = content.data();
    if (content.size() <= kCopyBlock &&
        static_cast<std::size_t>(source_end_ - from) >= kCopyBlock) {
      char block[kCopyBlock];
      std::memcpy(block, from, kCopyBlock);
      std::memcpy(at_, block, kCopyBlock);
    } else {
      std::memcpy(at_, from, content.size());
    }
  }

  void make_room(std::size_t bytes) {
    if (static_cast<std::size_t>(room_end_ - at_) < bytes) [[unlikely]] {
      grow(std::max(text_.size() * 2, size() + bytes));
    }
  }
  // Bytes past those written are written before they are read: none is set.
  void grow(std::size_t room) {
    const std::size_t written = size();
    text_.resize_and_overwrite(room, [](char*, std::size_t bytes) { return bytes; });
    at_ = text_.data() + written;
    room_end_ = text_.data() + text_.size();
  }

  std::string_view line_end_;
  const char* source_end_;
  std::string text_;
  // Where the next byte goes, and the end of the room in text_.
  char* at_ = text_.data();
  char* room_end_ = text_.data();
  std::size_t column_ = 0;
  std::size_t indent_ = 0;
  bool line_empty_ = true;
};

}  // namespace zavuro::format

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
    if (blank_line) {
      append(line_end_);
    }
    append(line_end_);
    line_empty_ = true;
    column_ = 0;
    indent_ = indent;
  }
  // Indents the first line of a text that begins with a comment or a token.
  void set_first_indent(std::size_t indent) { indent_ = indent; }

  void write(std::string_view content, std::size_t width) {
    if (line_empty_) {
      make_room(indent_);
      std::fill_n(text_.data() + length_, indent_, ' ');
      length_ += indent_;
      column_ = indent_;
      line_empty_ = false;
    }
    append(content);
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

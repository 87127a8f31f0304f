#include "parser/located_layout.hpp"

#include <algorithm>
#include <cstddef>
#include <string>

namespace zavuro {
namespace {

std::size_t digit_count(std::size_t number) {
  std::size_t digits = 1;
  while (number >= 10) {
    number /= 10;
    ++digits;
  }
  return digits;
}

void append_right_aligned(std::string& out, std::size_t number, std::size_t width) {
  std::string digits = std::to_string(number);
  if (digits.size() < width) {
    out.append(width - digits.size(), ' ');
  }
  out += digits;
}

}  // namespace

// Source lines can be hundreds of megabytes long: every piece is appended once
// to a text reserved up front, so the layout costs about two copies of them.
std::string located_layout(const Diagnostic& diagnostic) {
  bool is_stretch = diagnostic.end.has_value();
  std::size_t widest_line =
      is_stretch ? std::max(diagnostic.start_line, diagnostic.end_line) : diagnostic.start_line;
  const std::string gutter(digit_count(widest_line), ' ');
  const std::size_t continued_size =
      diagnostic.continued_line.has_value() ? diagnostic.continued_line->size() : 0;

  std::string text;
  // Seven rows of gutter and punctuation, the shown lines, an underline at
  // most as long as the first of them, and the message.
  text.reserve(8 * (gutter.size() + 48) + 2 * diagnostic.line.size() + continued_size +
               diagnostic.message.size());
  const auto open_row = [&] { text.append(gutter).append(" | "); };
  text.append(gutter).append("--> ");
  text.append(std::to_string(diagnostic.start_line)).append(":");
  text.append(std::to_string(diagnostic.start_column)).append("\n");
  text.append(gutter).append(" |\n");
  if (diagnostic.continued_line.has_value()) {
    append_right_aligned(text, diagnostic.start_line, gutter.size());
    text.append(" | ").append(diagnostic.line).append("\n");
    if (diagnostic.end_line > diagnostic.start_line + 1) {
      open_row();
      text.append("...\n");
    }
    append_right_aligned(text, diagnostic.end_line, gutter.size());
    text.append(" | ").append(*diagnostic.continued_line).append("\n");
  } else {
    text.append(std::to_string(diagnostic.start_line)).append(" | ");
    text.append(diagnostic.line).append("\n");
  }
  open_row();
  append_underline(text, diagnostic);
  text.append("\n");
  text.append(gutter).append(" |\n");
  text.append(gutter).append(" = ").append(diagnostic.message);
  return text;
}

}  // namespace zavuro

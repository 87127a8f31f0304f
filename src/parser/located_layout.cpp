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

std::string right_aligned(std::size_t number, std::size_t width) {
  std::string digits = std::to_string(number);
  if (digits.size() >= width) {
    return digits;
  }
  return std::string(width - digits.size(), ' ') + digits;
}

}  // namespace

std::string located_layout(const Diagnostic& diagnostic) {
  bool is_stretch = diagnostic.end.has_value();
  std::size_t widest_line =
      is_stretch ? std::max(diagnostic.start_line, diagnostic.end_line) : diagnostic.start_line;
  std::string gutter(digit_count(widest_line), ' ');

  std::string text;
  text += gutter + "--> " + std::to_string(diagnostic.start_line) + ":" +
          std::to_string(diagnostic.start_column) + "\n";
  text += gutter + " |\n";
  if (diagnostic.continued_line.has_value()) {
    text += right_aligned(diagnostic.start_line, gutter.size()) + " | " + diagnostic.line + "\n";
    if (diagnostic.end_line > diagnostic.start_line + 1) {
      text += gutter + " | ...\n";
    }
    text += right_aligned(diagnostic.end_line, gutter.size()) + " | " + *diagnostic.continued_line +
            "\n";
  } else {
    text += std::to_string(diagnostic.start_line) + " | " + diagnostic.line + "\n";
  }
  text += gutter + " | " + underline(diagnostic) + "\n";
  text += gutter + " |\n";
  text += gutter + " = " + diagnostic.message;
  return text;
}

}  // namespace zavuro

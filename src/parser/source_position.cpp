#include "parser/source_position.hpp"

#include <algorithm>

namespace zavuro {
namespace {

bool is_continuation_byte(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80U;
}

std::size_t line_begin(std::string_view input, std::size_t offset) {
  std::size_t last_feed = input.substr(0, offset).rfind('\n');
  return last_feed == std::string_view::npos ? 0 : last_feed + 1;
}

}  // namespace

std::size_t character_count(std::string_view text) {
  return static_cast<std::size_t>(
      std::ranges::count_if(text, [](char byte) { return !is_continuation_byte(byte); }));
}

LineColumn line_and_column(std::string_view input, std::size_t offset) {
  std::string_view before = input.substr(0, offset);
  std::size_t begin = line_begin(input, offset);
  // A carriage return before a line feed adds no line of its own, so counting
  // line feeds counts every kind of line break once.
  auto feeds = static_cast<std::size_t>(std::ranges::count(before, '\n'));
  return LineColumn{feeds + 1, character_count(before.substr(begin)) + 1};
}

LineSpan source_line(std::string_view input, std::size_t offset) {
  std::size_t begin = line_begin(input, offset);
  std::size_t next_feed = input.find('\n', offset);
  std::size_t end = next_feed == std::string_view::npos ? input.size() : next_feed + 1;
  return LineSpan{begin, end};
}

std::string stripped_line(std::string_view line) {
  std::string result;
  result.reserve(line.size());
  for (char byte : line) {
    if (byte != '\r' && byte != '\n') {
      result.push_back(byte);
    }
  }
  return result;
}

std::string shown_line(std::string_view line) {
  std::string result;
  result.reserve(line.size() + 4);
  for (char byte : line) {
    if (byte == '\r') {
      result += "\u240D";
    } else if (byte == '\n') {
      result += "\u240A";
    } else {
      result.push_back(byte);
    }
  }
  return result;
}

}  // namespace zavuro

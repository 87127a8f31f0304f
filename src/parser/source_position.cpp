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

// Calls `on_piece` with each stretch of `line` between carriage returns and
// line feeds and `on_break` with each of those bytes, in order. Source lines
// can be hundreds of megabytes long, so the stretches are found with whole
// scans and handed over whole.
template <typename OnPiece, typename OnBreak>
void for_each_break_split(std::string_view line, OnPiece on_piece, OnBreak on_break) {
  std::size_t next_return = line.find('\r');
  std::size_t next_feed = line.find('\n');
  std::size_t begin = 0;
  while (next_return != std::string_view::npos || next_feed != std::string_view::npos) {
    const std::size_t cut = std::min(next_return, next_feed);
    on_piece(line.substr(begin, cut - begin));
    on_break(line[cut]);
    begin = cut + 1;
    if (cut == next_return) {
      next_return = line.find('\r', begin);
    } else {
      next_feed = line.find('\n', begin);
    }
  }
  on_piece(line.substr(begin));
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
  for_each_break_split(line, [&](std::string_view piece) { result += piece; }, [](char) {});
  return result;
}

std::string shown_line(std::string_view line) {
  std::string result;
  result.reserve(line.size() + 6);
  for_each_break_split(
      line, [&](std::string_view piece) { result += piece; },
      [&](char byte) { result += byte == '\r' ? "\u240D" : "\u240A"; });
  return result;
}

}  // namespace zavuro

#include "all_errors/statement_spans.hpp"

#include <algorithm>

#include "tree/utf8_length.hpp"

namespace zavuro {
namespace {

// Strings and comments step over whole characters as the grammar does, so a
// stray lead byte takes the byte after it along, be it a quote or a line feed.
std::size_t after_character(std::string_view text, std::size_t at) {
  return at + std::min(utf8_length(static_cast<unsigned char>(text[at])), text.size() - at);
}

// The offset just past the string that opens at `quote`.
std::size_t string_end(std::string_view text, std::size_t quote) {
  std::size_t cursor = quote + 1;
  while (cursor < text.size()) {
    const char byte = text[cursor];
    if (byte == '\r' || byte == '\n') {
      return cursor;
    }
    if (byte == '"') {
      if (cursor + 1 < text.size() && text[cursor + 1] == '"') {
        cursor += 2;
        continue;
      }
      return cursor + 1;
    }
    cursor = after_character(text, cursor);
  }
  return cursor;
}

// The offset of the line feed that ends the comment at `slashes`, or the end.
std::size_t comment_end(std::string_view text, std::size_t slashes) {
  std::size_t cursor = slashes;
  while (cursor < text.size() && text[cursor] != '\n') {
    cursor = after_character(text, cursor);
  }
  return cursor;
}

}  // namespace

std::vector<StatementSpan> statement_spans(std::string_view text) {
  std::vector<StatementSpan> spans;
  std::size_t begin = 0;
  std::size_t cursor = 0;
  while (cursor < text.size()) {
    const char byte = text[cursor];
    if (byte == '"') {
      cursor = string_end(text, cursor);
    } else if (byte == '/' && cursor + 1 < text.size() && text[cursor + 1] == '/') {
      cursor = comment_end(text, cursor);
    } else if (byte == ';') {
      ++cursor;
      spans.push_back(StatementSpan{begin, cursor});
      begin = cursor;
    } else {
      ++cursor;
    }
  }
  spans.push_back(StatementSpan{begin, text.size()});
  return spans;
}

}  // namespace zavuro

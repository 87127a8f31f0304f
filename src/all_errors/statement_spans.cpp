#include "all_errors/statement_spans.hpp"

namespace zavuro {
namespace {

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
    ++cursor;
  }
  return cursor;
}

// The offset of the line feed that ends the comment at `slashes`, or the end.
std::size_t comment_end(std::string_view text, std::size_t slashes) {
  const std::size_t feed = text.find('\n', slashes);
  return feed == std::string_view::npos ? text.size() : feed;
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

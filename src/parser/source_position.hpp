#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zavuro {

// A 1-based line and column: a line feed (alone or after a carriage return)
// ends a line, and columns count UTF-8 characters, not bytes.
struct LineColumn {
  std::size_t line = 1;
  std::size_t column = 1;
};

// `offset` may equal the length of `input`.
LineColumn line_and_column(std::string_view input, std::size_t offset);

// The byte range of the source line holding `offset`: from just after the last
// line feed before it to just after the first line feed at or after it (or the
// end of the text).
struct LineSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
};

LineSpan source_line(std::string_view input, std::size_t offset);

// A source line with its carriage returns and line feeds removed.
std::string stripped_line(std::string_view line);
// A source line with carriage returns and line feeds replaced by the visible
// symbols U+240D and U+240A.
std::string shown_line(std::string_view line);

// Number of UTF-8 characters in `text`.
std::size_t character_count(std::string_view text);

}  // namespace zavuro

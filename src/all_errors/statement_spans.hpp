#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace zavuro {

// The bytes [begin, end) of one statement of a document.
struct StatementSpan {
  std::size_t begin = 0;
  std::size_t end = 0;

  bool operator==(const StatementSpan&) const = default;
};

// Cuts `text` after each top-level ';', one outside strings and comments. A
// string is `"..."` with `""` standing for a quote inside it and ends, closed
// or not, at a line break; a comment runs from `//` to the end of its line.
// Inside both, characters are whole UTF-8 sequences as their lead bytes say.
// The last span runs from the last cut to the end of the text and may be
// empty. The spans cover the text in order.
std::vector<StatementSpan> statement_spans(std::string_view text);

}  // namespace zavuro

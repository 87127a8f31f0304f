#pragma once

#include <cstddef>
#include <string_view>

#include "all_errors/line_feed_count.hpp"
#include "all_errors/statement_spans.hpp"
#include "parser/error.hpp"

namespace zavuro {

// Moves an error found in a statement parsed on its own onto the whole
// document: each located link gets the offsets, lines, columns and source
// lines it would have had if found in the whole text. The work is in
// proportion to the lines the statement touches, not to the document.
class ErrorRelocator {
 public:
  explicit ErrorRelocator(std::string_view text) : text_(text), line_feeds_(text) {}

  // `error` was found in an input whose byte `statement_offset` is the
  // first byte of `statement`.
  QORError relocate(const QORError& error, StatementSpan statement, std::size_t statement_offset);

 private:
  std::string_view text_;
  LineFeedCount line_feeds_;
};

}  // namespace zavuro

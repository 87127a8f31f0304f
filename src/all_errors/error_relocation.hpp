#pragma once

#include <cstddef>
#include <string_view>

#include "all_errors/statement_spans.hpp"
#include "parser/error.hpp"

namespace zavuro {

// Moves an error found in a statement parsed on its own onto the whole
// document: each located link gets the offsets, lines, columns and source
// lines it would have had if found in the whole text. The work is in
// proportion to the lines the statement touches, not to the document.
class ErrorRelocator {
 public:
  explicit ErrorRelocator(std::string_view text) : text_(text) {}

  // `error` was found in an input whose byte `statement_offset` is the
  // first byte of `statement`.
  QORError relocate(const QORError& error, StatementSpan statement, std::size_t statement_offset);

 private:
  // The number of line feeds before `offset`. Cheap when offsets come in
  // ascending order, as statements do.
  std::size_t line_feeds_before(std::size_t offset);

  std::string_view text_;
  std::size_t counted_to_ = 0;
  std::size_t line_feeds_ = 0;
};

}  // namespace zavuro

#pragma once

#include <cstddef>
#include <string_view>

#include "error_summary.hpp"
#include "parser/error.hpp"

namespace qor_cli {

// Summaries of the errors of one document after its first (see
// all_document_errors), given in the order of their statements. The library
// parsed no document in which such an error is the first, so its help (the
// plain words of a syntax error, the hint) is found in its statement alone,
// placed behind an assignment as it stands in the document, and moved back
// to the document's lines and columns. That also keeps the work for each
// error in proportion to its statement.
class LaterErrorSummaries {
 public:
  explicit LaterErrorSummaries(std::string_view text) : text_(text) {}

  // `error` lies in the statement [statement_begin, statement_end) of the text.
  ErrorSummary summarize(const zavuro::QORError& error, std::size_t statement_begin,
                         std::size_t statement_end);

 private:
  std::size_t line_feeds_before(std::size_t offset);

  std::string_view text_;
  std::size_t counted_to_ = 0;
  std::size_t line_feeds_ = 0;
};

}  // namespace qor_cli

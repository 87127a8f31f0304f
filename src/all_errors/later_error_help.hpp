#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "all_errors/line_feed_count.hpp"
#include "hints/hint.hpp"
#include "parser/error.hpp"

namespace zavuro {

// The help of an error after a document's first (see all_document_errors),
// for errors given in the order of their statements. The library parsed no
// document in which such an error is the first, so its help (the plain words
// of a syntax error, the hint) is found in its statement alone, placed behind
// an assignment as it stands in the document, and moved back to the
// document's offsets, lines and columns. That keeps the work for each error
// in proportion to its statement.
struct LaterErrorHelp {
  ErrorHelp help;
  // Where a number too large for its field is, for an error without a place.
  std::optional<TextPlace> number_place;
};

class LaterErrorHelper {
 public:
  explicit LaterErrorHelper(std::string_view text) : text_(text), line_feeds_(text) {}

  // `error` lies in the statement [statement_begin, statement_end) of the text.
  LaterErrorHelp help(const QORError& error, std::size_t statement_begin,
                      std::size_t statement_end);

 private:
  std::string_view text_;
  LineFeedCount line_feeds_;
};

}  // namespace zavuro

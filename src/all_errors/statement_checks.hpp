#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "all_errors/all_errors.hpp"
#include "all_errors/statement_spans.hpp"
#include "parser/build_context.hpp"
#include "parser/error.hpp"
#include "parser/pipeline.hpp"
#include "tree/rule.hpp"

namespace zavuro {

// An error of one statement, placed in the whole document.
struct StatementError {
  QORError error;
  std::size_t statement = 0;  // its index among statement_spans(text)
  StatementSpan span;
  // What the statement parsed as, for an error found when building it.
  std::optional<Rule> built_as;
};

struct StatementErrors {
  std::vector<StatementError> errors;
  // Whether an extern without a value was taken as unknown.
  bool unknown_externs = false;
};

// Parses and builds each statement of `text` on its own, in order, with one
// state for the whole document, and returns the errors in statement order.
// Stops after an error that refuses the whole document (it expands too much).
StatementErrors statement_errors(std::string_view text, ExternalValues externals,
                                 std::size_t external_text_bytes, UnprovidedExterns unprovided,
                                 std::size_t minimum_expansion_limit);

}  // namespace zavuro

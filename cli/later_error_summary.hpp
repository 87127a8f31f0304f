#pragma once

#include <cstddef>
#include <string_view>

#include "all_errors/later_error_help.hpp"
#include "error_summary.hpp"
#include "parser/error.hpp"

namespace qor_cli {

// Summaries of the errors of one document after its first (see
// all_document_errors), given in the order of their statements, with the help
// zavuro::LaterErrorHelper finds for each in its statement.
class LaterErrorSummaries {
 public:
  explicit LaterErrorSummaries(std::string_view text) : help_(text) {}

  // `error` lies in the statement [statement_begin, statement_end) of the text.
  ErrorSummary summarize(const zavuro::QORError& error, std::size_t statement_begin,
                         std::size_t statement_end);

 private:
  zavuro::LaterErrorHelper help_;
};

}  // namespace qor_cli

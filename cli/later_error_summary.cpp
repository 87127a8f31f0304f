/*
 * Builds a later error's summary in two steps: a plain one without help, then the help found
 * within the bounds of the error's statement, laid over it.
 */
#include "later_error_summary.hpp"

#include <optional>
#include <utility>

namespace qor_cli {

ErrorSummary LaterErrorSummaries::summarize(const zavuro::QORError& error,
                                            std::size_t statement_begin,
                                            std::size_t statement_end) {
  ErrorSummary summary = summarize_without_help(error);
  zavuro::LaterErrorHelp later = help_.help(error, statement_begin, statement_end);
  // A location the summary already has wins; the number's place only fills a gap.
  if (!summary.shown_location && later.number_place) {
    summary.shown_location =
        ErrorLocation{later.number_place->position.line, later.number_place->position.column,
                      std::nullopt, std::nullopt};
  }
  summary.expected_help = std::move(later.help.expected_help);
  summary.hint = std::move(later.help.hint);
  return summary;
}

}  // namespace qor_cli
